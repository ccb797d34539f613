#!/usr/bin/env bash
# How battle-sim odds scales with its worker threads: the same odds run on one worker and on
# --jobs J (default: every core), taking turns round by round, with the load average before and
# after. Prints each round's battles per second, the medians, the speed-up and the speed-up per
# worker (1.0 is perfect; on a busy machine the other processes take their share).
#
#   bash bench/odds_scaling.sh [--build DIR] [--jobs J] [--runs N] [--rounds R]
set -euo pipefail
source "$(dirname "$0")/../scripts/options.sh"
build=$(cd "$(dirname "$0")/.." && pwd)/build
jobs=$(nproc)
runs=1500
rounds=3
value_options=(build jobs runs rounds)
number_options=(jobs runs rounds)
take_options "$@"
[ ${#words[@]} = 0 ] || options_fail "no arguments besides the options"
[ "$jobs" -ge 1 ] && [ "$runs" -ge 1 ] && [ "$rounds" -ge 1 ] || options_fail "--jobs, --runs and --rounds are 1 or more"
sim="$build/battle-sim"
[ -x "$sim" ] || { echo "odds_scaling.sh: no battle-sim at $sim" >&2; exit 2; }
# The single worker runs a share of the battles, so that both take about as long.
single_runs=$(( runs / jobs > 20 ? runs / jobs : 20 ))
rate() {  # JOBS RUNS: battles per second
  "$sim" odds --player hunter:4,karate:8 --enemy knight:5,spear:6 --all-locations --seed 3 \
    --runs "$2" --jobs "$1" 2>/dev/null | python3 -c 'import json,sys; print(json.loads(sys.stdin.read())["wall"]["battles_per_second"])'
}
echo "odds_scaling.sh: load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, $jobs workers, $rounds rounds"
ones=() manys=()
for r in $(seq "$rounds"); do
  if [ $((r % 2)) = 1 ]; then one=$(rate 1 "$single_runs"); many=$(rate "$jobs" "$runs")
  else many=$(rate "$jobs" "$runs"); one=$(rate 1 "$single_runs"); fi
  echo "round $r: 1 worker $one battles/s, $jobs workers $many battles/s"
  ones+=("$one") manys+=("$many")
done
echo "odds_scaling.sh: load after: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$jobs" "${ones[*]}" "${manys[*]}" <<'PY'
import statistics, sys
jobs = int(sys.argv[1])
one = statistics.median(map(float, sys.argv[2].split()))
many = statistics.median(map(float, sys.argv[3].split()))
print(f"median: 1 worker {one:.1f} battles/s, {jobs} workers {many:.1f} battles/s, "
      f"speed-up {many / one:.2f} x, {many / one / jobs:.2f} per worker")
PY
