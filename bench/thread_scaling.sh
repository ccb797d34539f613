#!/usr/bin/env bash
# How the battle's frame scales with the worker threads: `battle-sim bench` on Grand Plain at a
# few army sizes, on one thread and on --threads T (default 8), taking turns round by round, with
# the machine's load and runnable tasks before and after. Prints per size the median wall time on
# each, the speed-up (T threads against one; below 1.0 the threads cost time), the medians of the
# routines and navigation stages, and whether the end positions agreed on every run.
#
#   bash bench/thread_scaling.sh [--build DIR] [--threads T] [--sizes "500 2000 8000"] [--seconds S] [--rounds R]
set -euo pipefail
source "$(dirname "$0")/../scripts/options.sh"
build=$(cd "$(dirname "$0")/.." && pwd)/build
threads=8
sizes="500 2000 4000 8000"
seconds=5
rounds=5
value_options=(build threads sizes seconds rounds)
number_options=(threads seconds rounds)
take_options "$@"
[ ${#words[@]} = 0 ] || options_fail "no arguments besides the options"
[ "$threads" -ge 2 ] && [ "$seconds" -ge 1 ] && [ "$rounds" -ge 1 ] || options_fail "--threads is 2 or more, --seconds and --rounds 1 or more"
for n in $sizes; do [[ "$n" =~ ^[0-9]+$ ]] || options_fail "--sizes holds whole numbers (found \"$n\")"; done
sim="$build/battle-sim"
[ -x "$sim" ] || { echo "thread_scaling.sh: no battle-sim at $sim" >&2; exit 2; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
load() { echo "load $(cut -d' ' -f1-3 /proc/loadavg), runnable $(cut -d' ' -f4 /proc/loadavg | cut -d/ -f1) on $(nproc) cores"; }
echo "thread_scaling.sh: before: $(load); 1 against $threads threads, $rounds rounds of $seconds s"
for n in $sizes; do
  for r in $(seq "$rounds"); do
    order=(1 "$threads")
    [ $((r % 2)) = 0 ] && order=("$threads" 1)
    for t in "${order[@]}"; do
      "$sim" --threads "$t" bench --per-side "$n" --seconds "$seconds" --seed 1 --field "Grand Plain" --phases | tail -1 |
        python3 -c "import json,sys; d=json.loads(sys.stdin.read()); p=d['phase_ms_p50']
print($n, $t, d['wall_seconds'], p['routines'], p['navigation'], d['positions_hash'])" >>"$out"
    done
  done
done
echo "thread_scaling.sh: after: $(load)"
python3 - "$out" "$threads" <<'PY'
import collections, statistics, sys
rows = collections.defaultdict(list)
hashes = collections.defaultdict(set)
for line in open(sys.argv[1]):
    n, t, wall, routines, nav, h = line.split()
    rows[(int(n), int(t))].append((float(wall), float(routines), float(nav)))
    hashes[int(n)].add(h)
many = int(sys.argv[2])
for n in sorted({k[0] for k in rows}):
    med = {t: [statistics.median(x[i] for x in rows[(n, t)]) for i in range(3)] for t in (1, many)}
    print(f"{n} a side: 1 thread {med[1][0]:.3f} s, {many} threads {med[many][0]:.3f} s, "
          f"speed-up {med[1][0] / med[many][0]:.2f} x; routines {med[1][1]:.3f} / {med[many][1]:.3f} ms, "
          f"navigation {med[1][2]:.3f} / {med[many][2]:.3f} ms; positions "
          + ("the same" if len(hashes[n]) == 1 else "DIFFER"))
PY
