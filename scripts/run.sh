#!/usr/bin/env bash
# Builds and runs the game. Until the battle scene exists this runs the engine demo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target engine_bench
echo "The game itself is not playable yet; running the engine benchmarks instead."
"$build/engine_bench" "$@"
