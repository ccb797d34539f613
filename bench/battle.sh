#!/usr/bin/env bash
# The battle's speed figures: frame cost with N units per side (on the roomiest battlefield once
# the second one cannot hold them, and on the second one as a crush), and whole battles.
# Usage: bench/battle.sh [build-folder]   (compare ratios within one run: the machine is shared)
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
sim="$build/battle-sim"
for n in 500 2000 4000 8000; do "$sim" bench --per-side "$n" --seconds 10 --seed 1; done
"$sim" bench --per-side 2000 --seconds 10 --seed 1 --field "Old Bridge"
for seed in 1 2 3 4 5; do
  start=$(date +%s.%N)
  "$sim" run --mode random --seed "$seed" >/tmp/battle-bench.json
  end=$(date +%s.%N)
  python3 - "$start" "$end" <<'PY'
import json, sys
s = json.loads(open("/tmp/battle-bench.json").read().strip().splitlines()[-1])
wall = float(sys.argv[2]) - float(sys.argv[1])
t = s["popup_time"] or 0
print(json.dumps({"seed": s["seed"], "game_seconds": t, "wall_seconds": round(wall, 3),
                  "times_real_time": round(t / wall, 1) if wall > 0 else None}))
PY
done
