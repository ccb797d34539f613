#!/usr/bin/env bash
# Command lines that once did something other than what they said: an option taken as another
# option's value, a time cap blamed on the content, a refusal over several lines or echoing a
# whole script line, numbers read three ways, options that silently did nothing, a drawn seed
# never told, more workers than cores. Each gives its exit status and one line on stderr now.
# Usage: option_refusals.sh BATTLE_SIM SKIRMISH_LINES
set -uo pipefail
sim=$(realpath "$1") client=$(realpath "$2")
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
export XDG_DATA_HOME="$tmp/data"  # a window run by mistake keeps nothing of the user's
failed=0
studio=(--mode studio --player karate:1 --enemy karate:1 --max-time 1)
walk=(--set TutorialPlayed=1 --set force_campaign_first_time=1 --set UI_TUTO_DONE=1 --set PPA=1)

fail() { echo "option_refusals: $*" >&2; failed=1; }

# expect STATUS MESSAGE PROGRAM ARGS...: the status, and stderr exactly one line holding MESSAGE
# (or nothing at all for an empty MESSAGE), within a minute.
expect() {
  local want=$1 message=$2 program=$3 status=0
  shift 3
  timeout 60 "$program" "$@" >out.txt 2>err.txt </dev/null || status=$?
  local lines
  lines=$(wc -l <err.txt)
  local shown
  shown="$(basename "$program") $(printf '%q ' "$@" | head -c 200)"
  if [ "$status" != "$want" ]; then
    fail "$shown: status $status, wanted $want; said: $(head -c 300 err.txt)"
  elif [ -z "$message" ] && [ -s err.txt ]; then
    fail "$shown: said $(head -c 300 err.txt)"
  elif [ -n "$message" ] && { [ "$lines" != 1 ] || [ "$(wc -c <err.txt)" -gt 600 ] || ! grep -qF -- "$message" err.txt; }; then
    fail "$shown: wanted one short line with \"$message\"; said ($lines lines): $(head -c 300 err.txt)"
  fi
}

# A value left out: the next option is not taken as the value, and no file is named after it.
expect 2 '--record: needs a value, not the option "--history"' "$sim" run "${studio[@]}" --record --history
[ -e ./--history ] && fail "a file named --history was written"
expect 2 '--prefs: needs a value, not the option "--events"' "$sim" play --prefs --events --do snapshot
expect 2 '--timeline: needs a value, not the option "--seed"' "$sim" run "${studio[@]}" --timeline --seed 3
expect 2 '--prefs: needs a value, not the option "--do"' "$client" --prefs --do snapshot
expect 2 '--mode: needs a value, not the option "-h"' "$client" --mode -h
expect 0 '' "$sim" run "${studio[@]}" --seed 1 --record ./--rec.json  # such a name written as a path
[ -f ./--rec.json ] || fail "./--rec.json was not written"

# A replay runs as long as its recording did; a time cap of the user's is refused, not blamed on the content.
"$sim" run "${studio[@]}" --seed 1 --record capped.json >/dev/null 2>&1
"$sim" run --mode studio --player karate:3 --enemy spear:2 --seed 2 --record full.json >/dev/null 2>&1
expect 0 '' "$sim" run --replay capped.json
expect 0 '' "$sim" run --replay full.json
expect 2 '--replay: the recording sets the battle; leave out --max-time' "$sim" run --replay full.json --max-time 1

# One line, values cut and escaped.
expect 2 '--mode: unknown mode "random\n" (studio, campaign, random, tutorial)' "$sim" run --mode $'random\n'
expect 2 '--mode: unknown mode "random\n"' "$client" --mode $'random\n'
long=$(head -c 100000 /dev/zero | tr '\0' 'x')
printf 'snapshot\nwait %s\n' "$long" >long.play
expect 2 'long.play:2: expected seconds from 0 to 100000, got "xxxx' "$sim" play --script long.play
expect 2 '--do 1: unknown step "xxxx' "$client" --do "$long"
expect 2 "--player: unknown kind" "$sim" run --mode studio --player "$long:1" --enemy karate:1
ln -s "$tmp/nowhere/history.json" dangling.json
expect 2 "--history: dangling.json is a link to nothing, not a regular file" "$sim" run "${studio[@]}" --history dangling.json

# Numbers: one reader for every option and step; what it refuses everywhere.
expect 2 '--select: expected T:LINE (game seconds from 0 and a line 0 to 4), got "1: 1"' "$sim" run "${studio[@]}" --select "1: 1"
expect 2 'got "1:+1"' "$sim" run "${studio[@]}" --select 1:+1
expect 2 '--set: expected KEY=INT (a whole number that fits 32 bits), got "battleNumber=+3"' "$sim" play --set battleNumber=+3 --do snapshot
expect 2 '--set: expected KEY=INT' "$client" --set battleNumber=0x3 --do snapshot
expect 2 '--do 1: expected seconds from 0 to 100000, got "0x1"' "$sim" play --do "wait 0x1"
expect 2 'expected T:LINE with T >= 0 and LINE 0 to 4, got "1:1.0"' "$sim" play --do "battle 1:1.0"
expect 2 "--replay: missing.json: does not exist" "$sim" play --replay missing.json --do snapshot
expect 0 "" "$sim" play --replay full.json --do "until game_over 900"  # the steps start in the recorded battle
expect 2 '--screenshot: needs the path of the PNG to write (got nothing)' "$client" --screenshot ""
expect 2 '--quit-after: must be a number from 0 to 86400 seconds (got "")' "$client" --quit-after ""
expect 2 '--entry: must be a whole number' "$sim" run --replay full.json --entry ""
expect 2 '--seed: must be a whole number from 0 to 18446744073709551615 (got "")' "$client" --seed "" --do snapshot
expect 0 '' "$sim" run "${studio[@]}" --seed 1 --dt 0.02 --select .5:0 --select 1e-1:0

# Options that do nothing in the battle asked for are refused with the reason.
expect 2 '--location: a random battle without armies draws its battlefield' "$sim" run --mode random --location 3
expect 2 "--location: the tutorial's battles and armies are its own" "$sim" run --mode tutorial --location 3
expect 2 "--enemy: a campaign battle's enemy is the campaign's own" "$sim" run --mode campaign --player karate:1 --enemy karate:1
expect 2 '--battle: has no use in a studio battle' "$sim" run "${studio[@]}" --battle 3
expect 2 '--battle: a random army (--random) is drawn from the seed' "$sim" army --random --battle 5
expect 2 '--seed: a campaign army is the same for every seed' "$sim" army --battle 5 --seed 2
expect 2 "army: give --battle N (a campaign battle's army) or --random" "$sim" army --json
expect 2 '--set: goes with --do or --script' "$client" --set TutorialPlayed=1
expect 2 '--location: goes with --mode' "$client" --location 3
expect 2 '--at: goes with --screenshot' "$client" --at 3
expect 2 "--location: the tutorial's battles and armies are its own" "$client" --mode tutorial --location 2
expect 2 '--prefs: has no use in a screenshot (it keeps its settings in memory)' "$client" --screenshot x.png --prefs p.json
expect 0 '' "$client" --do snapshot --replay full.json --seed 1  # the steps start in the recorded battle
expect 2 '--quit-after: has no use in a run of steps' "$client" --do snapshot --quit-after 3
expect 2 '--mode: has no use in the drawing bench' "$client" --draw-bench 10 --mode studio
expect 2 '--threads: has no use in the drawing bench' "$client" --draw-bench 10 --threads 2
expect 2 '--mode: the steps start at the home screen' "$client" --mode studio --do snapshot
expect 0 '' "$sim" run --mode random --location 3 --player karate:2 --enemy spear:2 --max-time 1 --seed 1

# A scripted client run without --seed says the seed it drew; that seed repeats the run.
expect 0 'skirmish-lines: seed ' "$client" "${walk[@]}" --do "press goCampaign" --do snapshot
drawn=$(sed -n 's/^skirmish-lines: seed \([0-9]*\) .*/\1/p' err.txt)
cp out.txt drawn.txt
expect 0 '' "$client" "${walk[@]}" --do "press goCampaign" --do snapshot --seed "$drawn"
cmp -s out.txt drawn.txt || fail "--seed $drawn did not repeat the run"

# More workers than cores are cut to the cores, with a warning; beyond the bound, refused.
cores=$(nproc)
expect 0 "--jobs 1024: this machine has $cores cores; running $cores workers" "$sim" odds --player karate:1 --enemy karate:1 --runs 30 --max-time 1 --jobs 1024
expect 2 '--jobs: must be a whole number from 0 to 1024 (got "1025")' "$sim" odds --player karate:1 --enemy karate:1 --jobs 1025
# The report gives the workers that ran: never more than the battles (two kinds make 4 of them).
expect 0 "this machine has $cores cores" "$sim" balance --kinds karate,heavy --runs 1 --max-time 1 --jobs 300
used=$(( cores < 4 ? cores : 4 ))
grep -q "\"jobs\":$used[,}]" out.txt || fail "balance --jobs 300 on 4 battles reported other than $used workers: $(grep -o '"wall":{[^}]*}' out.txt)"
expect 0 '' "$sim" odds --player karate:1 --enemy karate:1 --runs 1 --max-time 1 --jobs 0
grep -q '"jobs":1[,}]' out.txt || fail "odds on every core for 1 battle reported other than 1 worker: $(grep -o '"wall":{[^}]*}' out.txt)"

# Who presses the player's lines: a known policy, never beside presses of one's own or a
# recording's; a campaign army the selection screen would refuse is refused by odds too.
expect 2 '--player-policy: unknown policy "sideways" (none, round-robin)' "$sim" run "${studio[@]}" --player-policy sideways
expect 2 "--select: the player's lines are pressed by --player-policy round-robin" "$sim" run "${studio[@]}" --player-policy round-robin --select 1:0
expect 2 '--replay: the recording sets the battle; leave out --player-policy' "$sim" run --replay battle.json --player-policy none
expect 2 '--player: battle 2 refuses karate:20,heavy:19,spear:2: 41 units, over 40' "$sim" odds --battle 2 --player karate:20,heavy:19,spear:2
expect 2 'odds: give --enemy (a studio matchup) or --battle N' "$sim" odds --player karate:1
expect 2 "--kinds: no army of these kinds fits battle 3's rules" "$sim" solve --battle 3 --kinds karate,hammer,kamikazi
expect 2 '--kinds: unknown kind "karat"' "$sim" solve --battle 3 --kinds karat,hammer,spear

exit $failed
