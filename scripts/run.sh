#!/usr/bin/env bash
# Builds and runs the game in a desktop window. Extra arguments go to the game
# (for example: --mode studio --player karate:10,knight:5 --enemy spear:12 --location 3).
# Usage: [JOBS=N] scripts/run.sh [GAME OPTIONS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Build jobs: JOBS=N (default: every core).
jobs=${JOBS:-$(nproc)}
if ! [[ "$jobs" =~ ^[1-9][0-9]{0,3}$ ]]; then
  echo "run.sh: JOBS must be a whole number of build jobs from 1 to 9999, got \"$jobs\"" >&2
  exit 2
fi
bash "$root/scripts/setup.sh"
build="$root/build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only the game and what it links: the tests, tools and benchmarks are test.sh's.
cmake --build "$build" -j "$jobs" --target skirmish-lines
exec "$build/skirmish-lines" "$@"
