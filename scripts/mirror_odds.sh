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
# then how many cells favour a side. Of many fair cells about one in a hundred favours one by chance
# alone (with 160 cells, 20 % of sweeps of fair battles would show none), so a cell also says when
# it lies beyond the interval for all the cells together (99 % that none of the fair cells would):
# that is a side favoured for certain. Exit 0 when no cell is beyond it, 1 when one is, 2 for bad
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
cells=$(( ${#kindList[@]} * (last - first + 1) ))
# The normal quantiles: 99 % for one cell, and 99 % for all the cells together (each cell at
# 1 - 0.01 / cells): of many fair cells about one in a hundred leaves out one half by chance alone.
# Acklam's rational approximation of the inverse normal distribution (relative error below 1.2e-9).
quantile() {
  awk -v q="$1" 'BEGIN {
    split("-39.69683028665376 220.9460984245205 -275.9285104469687 138.3577518672690 -30.66479806614716 2.506628277459239", a, " ")
    split("-54.47609879822406 161.5858368580409 -155.6989798598866 66.80131188771972 -13.28068155288572", b, " ")
    split("-0.007784894002430293 -0.3223964580411365 -2.400758277161838 -2.549732539343734 4.374664141464968 2.938163982698783", c, " ")
    split("0.007784695709041462 0.3224671290700398 2.445134137142996 3.754408661907416", d, " ")
    if (q > 0.97575) {
      r = sqrt(-2 * log(1 - q))
      x = -(((((c[1] * r + c[2]) * r + c[3]) * r + c[4]) * r + c[5]) * r + c[6]) / ((((d[1] * r + d[2]) * r + d[3]) * r + d[4]) * r + 1)
    } else {
      r = q - 0.5; t = r * r
      x = (((((a[1] * t + a[2]) * t + a[3]) * t + a[4]) * t + a[5]) * t + a[6]) * r / (((((b[1] * t + b[2]) * t + b[3]) * t + b[4]) * t + b[5]) * t + 1)
    }
    printf "%.12f\n", x
  }'
}
zCell=$(quantile 0.995)
zAll=$(quantile "$(awk -v n="$cells" 'BEGIN { printf "%.15f", 1 - 0.005 / n }')")
favoured=0 beyond=0
for k in "${kindList[@]}"; do
  for ((l = first; l <= last; ++l)); do
    # Its progress lines go to a file, shown only when it fails.
    out=$("$sim" --content "$content" odds --player "$k:$count" --enemy "$k:$count" --location "$l" \
      --runs "$runs" --seed "$seed" --jobs "$jobs" 2> "$err") || { cat "$err" >&2; exit 1; }
    num() { grep -o "\"$1\":[0-9]*" <<< "$out" | head -1 | cut -d: -f2; }
    line=$(awk -v k="$k" -v l="$l" -v name="$(sed -n "${l}p" <<< "$names")" -v pw="$(num player_wins)" \
      -v ew="$(num enemy_wins)" -v un="$(num unfinished)" -v all="$all" -v zc="$zCell" -v za="$zAll" '
      function wilson(z) {
        d = 1 + z * z / n; c = (p + z * z / (2 * n)) / d
        h = z * sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / d
        lo = c - h; hi = c + h
        return lo > 0.5 ? "player" : (hi < 0.5 ? "enemy" : "")
      }
      BEGIN {
        n = pw + ew
        if (n == 0) { printf "%-10s %d %-16s %4d %4d %4d  never ends\n", k, l, name, pw, ew, un; exit 0 }
        p = pw / n
        far = wilson(za) != ""
        side = wilson(zc)
        if (side == "" && !all) exit 0
        printf "%-10s %d %-16s %4d %4d %4d  %.2f [%.2f, %.2f]%s%s\n", k, l, name, pw, ew, un, p, lo, hi,
               side == "" ? "" : "  FAVOURS " side, far ? ", beyond chance over all the cells" : ""
      }')
    [ -z "$line" ] || echo "$line"
    [[ "$line" != *FAVOURS* ]] || favoured=$((favoured + 1))
    [[ "$line" != *beyond* ]] || beyond=$((beyond + 1))
  done
done
echo "mirror_odds.sh: $favoured of $cells cells favour a side at 99 % each (about $(awk -v n="$cells" 'BEGIN { printf "%.1f", n / 100 }') expected by chance alone)," \
  "$beyond beyond the 99 % interval for all $cells together ($count a side, $runs battles a cell, seed $seed)"
[ "$beyond" = 0 ]
