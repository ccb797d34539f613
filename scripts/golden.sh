#!/usr/bin/env bash
# Golden battle summaries: runs every battle listed in tests/golden/battles.txt through battle-sim
# and compares each summary line with tests/golden/battles.expected.
#
#   bash scripts/golden.sh                 # check (exit 1 and a diff when a summary changed)
#   bash scripts/golden.sh --update        # rewrite battles.expected after a change meant to alter battles
#   bash scripts/golden.sh [--update] --sim PATH   # another battle-sim (default build/battle-sim)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
list="$root/tests/golden/battles.txt"
expected="$root/tests/golden/battles.expected"
sim="$root/build/battle-sim"
update=0
source "$root/scripts/options.sh"
flag_options=(update)
value_options=(sim)
take_options "$@"
[ ${#words[@]} = 0 ] || options_fail "unknown argument ${words[0]}"
[ -x "$sim" ] || { echo "golden.sh: no battle-sim at $sim (build it first)" >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# One battle per process, four at a time; each writes "ARGS" then its summary line.
i=0
while IFS= read -r args; do
  case "$args" in ''|'#'*) continue ;; esac
  i=$((i + 1))
  printf '%s\n' "$args" > "$tmp/$(printf %03d $i).args"
done < "$list"
ls "$tmp"/*.args | xargs -P 4 -I{} bash -c '
  read -r -a a < "$1"
  { printf "%s\n" "$(cat "$1")"; "$2" --content "$3" run "${a[@]}" 2>&1 || echo "battle-sim failed: $?"; } > "${1%.args}.out"
' _ {} "$sim" "$root/content"
cat "$tmp"/*.out > "$tmp/actual"

if [ $update = 1 ]; then
  cp "$tmp/actual" "$expected"
  echo "golden.sh: wrote $(grep -c '^{' "$expected") summaries to tests/golden/battles.expected"
  exit 0
fi
if ! diff -u "$expected" "$tmp/actual"; then
  echo "golden.sh: battle summaries differ from tests/golden/battles.expected (see the diff above)." >&2
  echo "If the change is meant to alter battles: bash scripts/golden.sh --update, and say why." >&2
  exit 1
fi
echo "golden.sh: $i battle summaries as expected"
