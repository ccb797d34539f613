#!/usr/bin/env bash
# Mirror matches: the same army on both sides should win as often for either. Runs `battle-sim
# odds` for each kind against itself (COUNT a side) on each battlefield and prints the cells whose
# 99 % Wilson interval of the player's share of the decided battles leaves out one half.
#
#   bash scripts/mirror_odds.sh [--count 10] [--runs 100] [--jobs 8] [--seed 1] [--kinds a,b,...]
#                               [--locations 1-8] [--sim PATH] [--content DIR] [--all]
#
# The kinds default to every kind of the catalogue but the two that only freeze (classes Freezer
# and Freezer2: they deal no damage, so their mirrors never end). Battles still going at the time
# cap count for neither side and are listed. --all prints every cell. One line a cell:
#   kind location name  player_wins enemy_wins unfinished  p_player [low, high]  FAVOURS side
# then the number of cells that favour a side. Exit 0 when none does, 1 when one does, 2 for bad
# arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/options.sh"
count=10 runs=100 jobs=8 seed=1 kinds="" locations="1-8" sim="$root/build/battle-sim" content="$root/content" all=0
value_options=(count runs jobs seed kinds locations sim content)
number_options=(count runs jobs seed)
flag_options=(all)
take_options "$@"
[ ${#words[@]} = 0 ] || options_fail "unknown argument ${words[0]}"
[ "$count" -ge 1 ] || options_fail "--count is 1 or more"
[ "$runs" -ge 1 ] || options_fail "--runs is 1 or more"
[ "$jobs" -ge 1 ] || options_fail "--jobs is 1 or more"
[[ "$locations" =~ ^([1-8])-([1-8])$ ]] && [ "${BASH_REMATCH[1]}" -le "${BASH_REMATCH[2]}" ] ||
  options_fail "--locations is FIRST-LAST within 1-8, not \"$locations\""
first=${BASH_REMATCH[1]} last=${BASH_REMATCH[2]}
[ -x "$sim" ] || { echo "mirror_odds.sh: no battle-sim at $sim (build it first)" >&2; exit 2; }
[ -d "$content" ] || { echo "mirror_odds.sh: no content folder $content" >&2; exit 2; }

catalogue=$("$sim" --content "$content" catalogue --json) ||
  { echo "mirror_odds.sh: $sim could not print the catalogue of $content" >&2; exit 2; }
# One "kind class" pair a line, from the catalogue's records.
pairs=$(grep -o '"kind":"[^"]*","type":"[^"]*","light":[a-z]*,"class":"[^"]*"' <<< "$catalogue" |
  sed 's/"kind":"\([^"]*\)".*"class":"\([^"]*\)"/\1 \2/')
if [ -z "$kinds" ]; then
  kinds=$(awk '$2 != "Freezer" && $2 != "Freezer2" { print $1 }' <<< "$pairs" | paste -sd, -)
fi
IFS=, read -r -a kindList <<< "$kinds"
for k in "${kindList[@]}"; do
  awk -v k="$k" '$1 == k { found = 1 } END { exit !found }' <<< "$pairs" ||
    options_fail "--kinds: the catalogue has no kind \"$k\""
done
names=$(grep -o '"name": *"[^"]*"' "$content/battlefields.json" | cut -d'"' -f4)

err=$(mktemp)
trap 'rm -f "$err"' EXIT
cells=0 favoured=0
for k in "${kindList[@]}"; do
  for ((l = first; l <= last; ++l)); do
    # Its progress lines go to a file, shown only when it fails.
    out=$("$sim" --content "$content" odds --player "$k:$count" --enemy "$k:$count" --location "$l" \
      --runs "$runs" --seed "$seed" --jobs "$jobs" 2> "$err") || { cat "$err" >&2; exit 1; }
    num() { grep -o "\"$1\":[0-9]*" <<< "$out" | head -1 | cut -d: -f2; }
    line=$(awk -v k="$k" -v l="$l" -v name="$(sed -n "${l}p" <<< "$names")" -v pw="$(num player_wins)" \
      -v ew="$(num enemy_wins)" -v un="$(num unfinished)" -v all="$all" 'BEGIN {
        z = 2.5758293035489; n = pw + ew
        if (n == 0) { printf "%-10s %d %-16s %4d %4d %4d  never ends\n", k, l, name, pw, ew, un; exit 0 }
        p = pw / n; d = 1 + z * z / n; c = (p + z * z / (2 * n)) / d
        h = z * sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / d
        lo = c - h; hi = c + h
        side = lo > 0.5 ? "player" : (hi < 0.5 ? "enemy" : "")
        if (side == "" && !all) exit 0
        printf "%-10s %d %-16s %4d %4d %4d  %.2f [%.2f, %.2f]%s\n", k, l, name, pw, ew, un, p, lo, hi,
               side == "" ? "" : "  FAVOURS " side
      }')
    cells=$((cells + 1))
    [ -z "$line" ] || echo "$line"
    [[ "$line" != *FAVOURS* ]] || favoured=$((favoured + 1))
  done
done
echo "mirror_odds.sh: $favoured of $cells cells favour a side ($count a side, $runs battles a cell, seed $seed, 99 % Wilson interval)"
[ "$favoured" = 0 ]
