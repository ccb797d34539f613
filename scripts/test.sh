#!/usr/bin/env bash
# Builds everything and runs every test. Usage: [JOBS=N] scripts/test.sh [--sanitize]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Build jobs: JOBS=N (default: every core).
jobs=${JOBS:-$(nproc)}
if ! [[ "$jobs" =~ ^[1-9][0-9]{0,3}$ ]]; then
  echo "test.sh: JOBS must be a whole number of build jobs from 1 to 9999, got \"$jobs\"" >&2
  exit 2
fi
bash "$root/scripts/setup.sh"
if [ "${1:-}" = "--sanitize" ]; then
  build="$root/build-asan"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DSL_SANITIZE=ON -DSL_BUILD_BENCH=OFF >/dev/null
else
  build="$root/build"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
