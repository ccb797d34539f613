#!/usr/bin/env bash
# The table of solutions: `battle-sim solve` for each campaign battle from FROM to TO, one
# Markdown row a battle (the enemy and its cost, the best army found, its odds with their 95 %
# Wilson interval, and the plain army's odds), then a line naming the battles whose best odds
# are under --goal percent and those the plain army wins under half the time.
#
#   bash scripts/solve_table.sh [--from 1] [--to 20] [--jobs 6] [--seed 1] [--candidates 300]
#                               [--screen-runs 4] [--finalists 4] [--runs 200] [--goal 60]
#                               [--player-policy round-robin] [--keep DIR] [--sim PATH] [--content DIR]
#
# --keep DIR keeps each battle's JSON as DIR/N.json and reuses those already there, so a run
# that was stopped goes on where it was. Exit 0, or 2 for bad arguments, 1 when a search fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/options.sh"
from=1 to=20 jobs=6 seed=1 candidates=300 screen_runs=4 finalists=4 runs=200 goal=60 player_policy=round-robin
keep="" sim="$root/build/battle-sim" content="$root/content"
value_options=(from to jobs seed candidates screen_runs finalists runs goal player_policy keep sim content)
number_options=(from to jobs seed candidates screen_runs finalists runs goal)
take_options "$@"
[ ${#words[@]} = 0 ] || options_fail "unknown argument ${words[0]}"
[ "$from" -ge 1 ] && [ "$from" -le "$to" ] || options_fail "--from is 1 or more and at most --to"
[ -x "$sim" ] || { echo "solve_table.sh: no battle-sim at $sim (build it first)" >&2; exit 2; }
[ -d "$content" ] || { echo "solve_table.sh: no content folder $content" >&2; exit 2; }
[ -z "$keep" ] || [ -d "$keep" ] || { echo "solve_table.sh: --keep: no folder $keep" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dir=${keep:-$work}
# One side's figures from the JSON: its army, then p_player, p_low and p_high.
figures() {
  grep -o "\"$1\":{\"army\":\"[^\"]*\",\"lines\":\[[^]]*\],\"cost\":[0-9]*,\"units\":[0-9]*,\"runs\":[0-9]*,\"wins\":[0-9]*,\"p_player\":[0-9.e-]*,\"p_low\":[0-9.e-]*,\"p_high\":[0-9.e-]*" "$2" |
    sed 's/.*"army":"\([^"]*\)".*"p_player":\([0-9.e-]*\),"p_low":\([0-9.e-]*\),"p_high":\([0-9.e-]*\)/\1 \2 \3 \4/'
}
echo "| Battle | Enemy (cost) | Best army found | Odds | 95 % interval | Plain army |"
echo "|---|---|---|---|---|---|"
short="" plainShort=""
for ((n = from; n <= to; ++n)); do
  if [ ! -s "$dir/$n.json" ]; then
    "$sim" --content "$content" solve --battle "$n" --jobs "$jobs" --seed "$seed" --candidates "$candidates" \
      --screen-runs "$screen_runs" --finalists "$finalists" --runs "$runs" --player-policy "$player_policy" \
      > "$dir/$n.part" 2> "$work/err.txt" || { tail -1 "$work/err.txt" >&2; exit 1; }
    mv "$dir/$n.part" "$dir/$n.json"
  fi
  enemy=$(grep -o '"enemy":\[[^]]*\]' "$dir/$n.json" | grep -o '"kind":"[^"]*","count":[0-9]*' |
    sed 's/"kind":"\([^"]*\)","count":\([0-9]*\)/\1 \2/' | paste -sd, - | sed 's/,/, /g')
  cost=$(grep -o '"enemy_cost":[0-9]*' "$dir/$n.json" | cut -d: -f2)
  read -r army p low high <<< "$(figures best "$dir/$n.json")"
  read -r _ pp _ _ <<< "$(figures plain "$dir/$n.json")"
  awk -v n="$n" -v e="$enemy" -v c="$cost" -v a="$army" -v p="$p" -v lo="$low" -v hi="$high" -v pp="${pp:-}" 'BEGIN {
    gsub(",", ", ", a); gsub(":", " ", a)
    printf "| %d | %s (%d) | %s | %.0f %% | %.0f-%.0f %% | %s |\n", n, e, c, a, 100 * p, 100 * lo, 100 * hi,
      pp == "" ? "-" : sprintf("%.0f %%", 100 * pp) }'
  awk -v p="$p" -v g="$goal" 'BEGIN { exit !(100 * p < g) }' && short="$short $n"
  awk -v p="${pp:-0}" 'BEGIN { exit !(p < 0.5) }' && plainShort="$plainShort $n"
done
echo
echo "Best odds under $goal %:${short:- none}. Plain army under 50 %:${plainShort:- none}."
