#!/usr/bin/env bash
# The scripts' shared option loop (scripts/options.sh): a bad option, a missing value (or another
# option in its place) or a value that is not a whole number stops the script before it builds or
# runs anything, with status 2 and a message naming the option; --help prints the script's own
# comment.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
failed=0
expect() {  # STATUS MESSAGE SCRIPT ARGS...
  local want=$1 message=$2 script=$3 status=0 err
  shift 3
  err=$(bash "$root/scripts/$script" "$@" 2>&1 >/dev/null) || status=$?
  if [ "$status" != "$want" ] || [[ "$err" != *"$message"* ]]; then
    echo "script_options: $script $*: status $status, wanted $want with \"$message\"; said: $err" >&2
    failed=1
  fi
}
expect 2 "unknown option --frist" soak.sh --frist 3
expect 2 "--jobs needs a value" soak.sh --jobs
expect 2 "--keep needs a value, not the option --jobs" same_battles.sh a b c d --keep --jobs 2
expect 2 "--sim needs a value, not the option --update" golden.sh --sim --update
expect 2 "--jobs takes a whole number, not \"x\"" soak.sh --jobs x
expect 2 "one battle count at most" soak.sh 5 6
expect 2 "unknown option --frist" web_sim.sh --frist
expect 2 "--jobs takes a whole number, not \"x\"" web_sim.sh --jobs x
expect 2 "no arguments besides the options" web_sim.sh build-web
expect 2 "unknown option --frist" web_deps.sh --frist
expect 2 "--cache needs a value" web_deps.sh --cache
expect 2 "no arguments besides the options" web_deps.sh build-web
expect 2 "unknown option --frist" web.sh --frist
expect 2 "--serve takes a whole number, not \"x\"" web.sh --serve x
expect 2 "--serve takes a port from 1 to 65535" web.sh --serve 70000
expect 2 "unknown option --frist" web_check.sh --frist
expect 2 "--battles takes a whole number, not \"x\"" web_check.sh --battles x
expect 2 "one native battle-sim at most" web_check.sh a b
expect 2 "unknown option --frist" web_page_check.sh --frist
expect 2 "no arguments besides the options" web_page_check.sh build-web/page
expect 2 "--page needs a value" web_page_check.sh --page
expect 2 "the battle count is a whole number" soak.sh 1e3
expect 2 "--seconds takes a whole number, not \"3x\"" fuzz.sh --seconds 3x
expect 2 "--parallel needs a value" fuzz.sh content --parallel
expect 2 "unknown option --updte" golden.sh --updte
expect 2 "unknown argument now" golden.sh now
expect 2 "N is a whole number from 20 up" same_battles.sh a b c d 5
expect 2 "one build folder" statics.sh
expect 2 "holds no CMake build" statics.sh /nonexistent
help=$(bash "$root/scripts/soak.sh" --help) || failed=1
[[ "$help" == "Runs many random battles"* && "$help" != *"set -euo"* ]] || { echo "script_options: soak.sh --help printed: $help" >&2; failed=1; }
exit $failed
