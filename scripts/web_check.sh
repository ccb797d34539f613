#!/usr/bin/env bash
# Whether the WebAssembly battle-sim (scripts/web_sim.sh) fights the native build's battles:
# builds it, then runs the golden summaries, every play script and the walk with it, compares
# N battles of every mode with the native battle-sim byte for byte (scripts/same_battles.sh) and
# checks that crowd benches end with the same positions_hash.
#
#   bash scripts/web_check.sh [NATIVE_SIM] [--battles N] [--build DIR] [--jobs J]
#
# NATIVE_SIM defaults to build/battle-sim, N to 100, DIR to build-web, J to 6. Exit 0 when all
# agree, 1 when something differs (said on stderr), 2 for bad arguments.
set -euo pipefail
source "$(dirname "$0")/options.sh"
source "$(dirname "$0")/bench_hashes.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
battles=100 build="$root/build-web" jobs=6
value_options=(battles build jobs)
number_options=(battles jobs)
take_options "$@"
[ ${#words[@]} -le 1 ] || options_fail "one native battle-sim at most, not \"${words[*]}\""
native="${words[0]:-$root/build/battle-sim}"
[ -x "$native" ] || { echo "web_check.sh: no native battle-sim at $native (build it first)" >&2; exit 2; }
[ "$battles" -ge 20 ] || options_fail "--battles is 20 or more"
say() { echo "web_check.sh: $*" >&2; }

bash "$root/scripts/web_sim.sh" --build "$build" --jobs "$jobs"
wasm="$build/battle-sim"
# Navmesh files of this run's own on both sides (the wasm build keeps its in DIR/data), so that
# files an earlier build left cannot add a warning to one side's stderr.
rm -rf "$build/data"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export XDG_DATA_HOME="$data"

failed=0
bash "$root/scripts/golden.sh" --sim "$wasm" || failed=1
for script in "$root"/tests/play/*.play; do
  bash "$root/scripts/play_check.sh" "$(basename "$script" .play)" --sim "$wasm" > /dev/null || { say "play script $(basename "$script") differs"; failed=1; }
done
bash "$root/scripts/walk_check.sh" --sim "$wasm" > /dev/null || { say "the walk differs"; failed=1; }
bash "$root/scripts/same_battles.sh" "$native" "$root/content" "$wasm" "$root/content" "$battles" --jobs "$jobs" || failed=1
same_bench_positions web_check.sh "$native" "$wasm" "200 20" "1000 5" || failed=1
[ "$failed" = 0 ] && say "the wasm battle-sim fights the native one's battles" || say "the wasm battle-sim differs"
exit "$failed"
