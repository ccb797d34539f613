#!/usr/bin/env bash
# What the programs read from a user's files and arguments, damaged: recordings and histories
# given to --replay, and play steps, scripts and --set keys with bytes that are not UTF-8. Each
# is refused with one line on stderr that names what and where (status 2), nothing on stdout,
# and nothing is written; never a signal or a hang.
#
#   bash tests/cli/reader_refusals.sh BATTLE_SIM SKIRMISH_LINES
set -uo pipefail
sim=$1 client=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# No window, no sound card, and the user's own data folder stays untouched.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$dir/data"
cd "$dir" || exit 1
failed=0

expect() {  # STATUS MESSAGE PROGRAM ARGS...
  local want=$1 message=$2 program=$3 status=0
  shift 3
  timeout 60 "$program" "$@" >out.txt 2>err.txt || status=$?
  local err lines
  err=$(cat err.txt)
  lines=$(wc -l <err.txt)
  if [ "$status" != "$want" ] || [[ "$err" != *"$message"* ]] || { [ "$want" = 2 ] && { [ "$lines" != 1 ] || [ -s out.txt ]; }; }; then
    echo "reader_refusals: $(basename "$program") $*: status $status, wanted $want with \"$message\"; said: $err" >&2
    failed=1
  fi
}

# A recording to spoil, field by field.
"$sim" run --mode studio --player karate:1 --enemy karate:1 --max-time 1 --seed 1 --record rec.json >/dev/null || exit 1
spoil() {  # FILE SED-EXPRESSION
  sed "$2" rec.json >"$1"
  cmp -s rec.json "$1" && { echo "reader_refusals: $2 changed nothing in the recording" >&2; failed=1; }
}
spoil kind.json 's/"kind": "battle"/"kind": 5/'
spoil dt.json 's/"dt": [0-9.e-]*/"dt": 1e-300/'
spoil campaign.json 's/"mode": "studio"/"mode": "campaign"/; s/"battle": [0-9]*/"battle": 2000000/'
printf '{"kind": 7, "entries": [%s]}\n' "$(cat rec.json)" >history-kind.json

for program in "$sim run" "$client" "$sim play --do snapshot"; do
  # shellcheck disable=SC2086
  expect 2 '--replay: kind.json: "kind" is not text' $program --replay kind.json
  # shellcheck disable=SC2086
  expect 2 '--replay: history-kind.json: "kind" is not text' $program --replay history-kind.json --entry 0
  # shellcheck disable=SC2086
  expect 2 '--replay: campaign.json: campaign battle 2000000 is past the last one (1000000)' $program --replay campaign.json
  # shellcheck disable=SC2086
  expect 2 '--replay: rec.json: is one recorded battle, not a history, so it has no entry 3 (0 or -1 is the battle)' \
    $program --replay rec.json --entry 3
done
expect 2 '--replay: dt.json: "dt" is not a frame time from 0.001 to 0.25 seconds' "$sim" run --replay dt.json

# Steps are echoed as JSON text: a byte that is not UTF-8 is refused where it stands.
expect 2 '--do 2: byte 7 (0xff) of the step is not UTF-8 text' "$sim" play --do snapshot --do $'press \xff'
printf 'snapshot\nwait 1 # caf\xe9, in Latin-1: a comment is not a step\npress go\xc3\n' >latin1.play
expect 2 'latin1.play:3: byte 9 (0xc3) of the step is not UTF-8 text' "$sim" play --script latin1.play
expect 2 '--set 2: byte 2 (0xff) of the key is not UTF-8 text' "$sim" play --set TutorialPlayed=1 --set $'a\xff=1' --do snapshot
expect 2 '--set 1: byte 4 (0xe9) of the key is not UTF-8 text' "$client" --set $'caf\xe9=1' --do snapshot
expect 2 '--do 1: byte 6 (0xff) of the step is not UTF-8 text' "$client" --do $'shot \xff.png'
[ -z "$(find . -name '*.png')" ] || { echo "reader_refusals: a refused shot wrote a picture" >&2; failed=1; }
# UTF-8 in a step is text like any other.
expect 3 '' "$sim" play --do $'press caf\xc3\xa9'
grep -q '"do":"press café","ok":false,' out.txt || { echo "reader_refusals: the UTF-8 step was echoed as: $(cat out.txt)" >&2; failed=1; }

# The text tables are content: a damaged one is refused with the rest of it before any step runs
# (status 1, as any damaged content file), in the parser's words and place without its tag.
cp -r "$root/content" bad-strings
printf '{"en": "\xff"}\n' >bad-strings/strings/languages.json
expect 1 'skirmish-lines: bad-strings/strings/languages.json: is not valid JSON: parse error at line 1, column 9:' \
  "$client" --content bad-strings --do snapshot
expect 1 'battle-sim: bad-strings/strings/languages.json: is not valid JSON: parse error at line 1, column 9:' \
  "$sim" --content bad-strings play --do snapshot
# A history that is not JSON is put aside with a warning in the same words.
mkdir prefs && echo '{bad' >prefs/history.json
expect 0 'history: prefs/history.json is not JSON (parse error at line 1, column 2:' "$client" --prefs prefs/prefs.json --seed 1 --do snapshot
exit $failed
