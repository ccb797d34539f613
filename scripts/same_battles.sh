#!/usr/bin/env bash
# Whether two builds fight the same battles: N battles of every mode (random with and without
# armies, studio with random armies and some line presses, campaign, tutorial) through both
# battle-sims with --events, comparing stdout, stderr and the exit status byte for byte. The list
# of battles is fixed by --seed, so a later run checks the same battles.
#
#   bash scripts/same_battles.sh OLD_SIM OLD_CONTENT NEW_SIM NEW_CONTENT [N] [--jobs J] [--seed S] [--keep DIR]
#
# N defaults to 300 (at least 20), J to 4. Exit 0 when every battle is the same, 1 when one
# differs (its arguments are listed; --keep DIR keeps both outputs of every differing battle), 2
# for bad arguments.
set -euo pipefail
source "$(dirname "$0")/options.sh"
jobs=4 seed=10 keep=""
value_options=(jobs seed keep)
number_options=(jobs seed)
take_options "$@"
[ ${#words[@]} -ge 4 ] && [ ${#words[@]} -le 5 ] || options_fail "OLD_SIM OLD_CONTENT NEW_SIM NEW_CONTENT [N], then options"
old="${words[0]}" oldc="${words[1]}" new="${words[2]}" newc="${words[3]}" n="${words[4]:-300}"
[[ "$n" =~ ^[0-9]+$ ]] && [ "$n" -ge 20 ] || options_fail "N is a whole number from 20 up, not \"$n\""
[ "$jobs" -ge 1 ] || options_fail "--jobs is 1 or more"
for s in "$old" "$new"; do [ -x "$s" ] || { echo "same_battles.sh: no battle-sim at $s" >&2; exit 2; }; done
for c in "$oldc" "$newc"; do [ -d "$c" ] || { echo "same_battles.sh: no content folder $c" >&2; exit 2; }; done

# The unit kinds the old build's catalogue lists.
read -r -a kinds <<< "$("$old" --content "$oldc" catalogue | grep -o '"kind":"[^"]*"' | cut -d'"' -f4 | sort -u | tr '\n' ' ')"
[ "${#kinds[@]}" -gt 0 ] || { echo "same_battles.sh: the old build's catalogue lists no kinds" >&2; exit 2; }

# A small generator of our own, so the list is the same on every machine and bash.
state=$seed
rnd() { state=$(( (state * 1103515245 + 12345) % 2147483648 )); r=$(( (state >> 8) % $1 )); }
army() {  # 1 to $1 lines of distinct kinds, 1 to $2 units each
  local lines picked=() k c spec=""
  rnd "$1"; lines=$((r + 1))
  while [ ${#picked[@]} -lt $lines ]; do
    rnd ${#kinds[@]}; k=${kinds[$r]}
    [[ " ${picked[*]} " == *" $k "* ]] && continue
    picked+=("$k"); rnd "$2"; c=$((r + 1))
    spec+="${spec:+,}$k:$c"
  done
  a="$spec"
}
selects() {  # 1 to 4 presses in the first 40 s, lines 0 to 4
  local m s=""
  rnd 4; m=$((r + 1))
  for ((; m > 0; m--)); do rnd 400; local t=$((r / 10)).$((r % 10)); rnd 5; s+=" $t:$r"; done
  sel="--select$s"
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
nrandom=$((n * 45 / 100)) nstudio=$((n * 30 / 100)) ncampaign=$((n * 20 / 100))
ntutorial=$((n - nrandom - nstudio - ncampaign))
i=0
add() { i=$((i + 1)); printf '%s\n' "$*" > "$tmp/$(printf %04d $i).args"; }
for ((b = 0; b < nrandom; b++)); do
  rnd 1000000; s=$((r + 1))
  if [ $((b % 2)) = 0 ]; then add "--mode random --seed $s"; continue; fi
  rnd 8; loc=$((r + 1)); army 5 20; p="$a"; army 5 20
  add "--mode random --location $loc --player $p --enemy $a --seed $s"
done
for ((b = 0; b < nstudio; b++)); do
  rnd 8; loc=$((r + 1)); army 5 12; p="$a"; army 5 12; e="$a"; rnd 1000000; s=$((r + 1))
  line="--mode studio --location $loc --player $p --enemy $e --seed $s"
  rnd 10; if [ $r -lt 4 ]; then selects; line+=" $sel"; fi
  rnd 10; if [ $r = 0 ]; then line+=" --dt 0.02"; fi
  add "$line"
done
for ((b = 0; b < ncampaign; b++)); do
  army 4 8; add "--mode campaign --battle $((b + 1)) --player $a --seed $((b + 1))"
done
for ((b = 0; b < ntutorial; b++)); do
  line="--mode tutorial --tutorial $((b % 2 + 1)) --seed $((b + 1))"
  if [ $((b % 3)) = 2 ]; then selects; line+=" $sel"; fi
  add "$line"
done

# One battle through both builds; "same" or "differs" and its arguments.
export old oldc new newc keep
ls "$tmp"/*.args | xargs -P "$jobs" -I{} bash -c '
  f="$1"; base="${f%.args}"; read -r -a a < "$f"
  for who in old new; do
    if [ $who = old ]; then sim=$old content=$oldc; else sim=$new content=$newc; fi
    status=0
    "$sim" --content "$content" run "${a[@]}" --events > "$base.$who.out" 2> "$base.$who.err" || status=$?
    echo "$status" > "$base.$who.status"
  done
  verdict=same
  for part in out err status; do cmp -s "$base.old.$part" "$base.new.$part" || verdict=differs; done
  if [ $verdict = differs ] && [ -n "$keep" ]; then mkdir -p "$keep"; cp "$f" "$base".old.* "$base".new.* "$keep/"; fi
  echo "$verdict $(cat "$base.new.status") ${a[*]}" > "$base.verdict"
  rm -f "$base".old.* "$base".new.*
' _ {}
cat "$tmp"/*.verdict > "$tmp/all"
total=$(wc -l < "$tmp/all")
for mode in random studio campaign tutorial; do
  printf '%s: %s of %s the same\n' "$mode" "$(grep -c "^same [0-9]* --mode $mode " "$tmp/all" || true)" \
    "$(grep -c " --mode $mode " "$tmp/all" || true)"
done
same=$(grep -c '^same ' "$tmp/all" || true)
echo "same_battles.sh: $same of $total battles the same (stdout with --events, stderr, exit status)"
failed=$(grep -vc '^[a-z]* 0 ' "$tmp/all" || true)
if [ "$failed" != 0 ]; then
  echo "same_battles.sh: $failed of them ended with a status other than 0 in the new build:" >&2
  grep -v '^[a-z]* 0 ' "$tmp/all" | head -n 5 >&2
fi
if [ "$same" != "$total" ]; then
  grep '^differs ' "$tmp/all" | head -n 20 >&2
  [ -n "$keep" ] && echo "same_battles.sh: both outputs of each differing battle are in $keep" >&2
  exit 1
fi
