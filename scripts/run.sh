#!/usr/bin/env bash
# Builds and runs the game in a desktop window. Extra arguments go to the game
# (for example: --mode studio --player karate:10,knight:5 --enemy spear:12 --location 3).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target skirmish-lines battle-sim
exec "$build/skirmish-lines" "$@"
