#!/usr/bin/env bash
# Whether battle-sim built without its SSE2 paths (-DSL_SCALAR=ON, src/platform/Simd.h) fights
# the usual build's battles bit for bit: builds it into DIR (ccache if there is one), then runs the
# golden summaries with it, N battles of every mode against NATIVE_SIM (scripts/same_battles.sh)
# and crowd benches at a few sizes, whose end positions must agree.
#
#   bash scripts/scalar_check.sh [NATIVE_SIM] [--battles N] [--build DIR] [--jobs J]
#
# NATIVE_SIM defaults to build/battle-sim, N to 100, DIR to build-scalar, J to 6. Exit 0 when all
# agree, 1 when something differs (said on stderr), 2 for bad arguments.
set -euo pipefail
source "$(dirname "$0")/options.sh"
source "$(dirname "$0")/bench_hashes.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
battles=100 build="$root/build-scalar" jobs=6
value_options=(battles build jobs)
number_options=(battles jobs)
take_options "$@"
[ ${#words[@]} -le 1 ] || options_fail "one native battle-sim at most, not \"${words[*]}\""
native="${words[0]:-$root/build/battle-sim}"
[ -x "$native" ] || { echo "scalar_check.sh: no native battle-sim at $native (build it first)" >&2; exit 2; }
[ "$battles" -ge 20 ] || options_fail "--battles is 20 or more"
[ "$jobs" -ge 1 ] || options_fail "--jobs is 1 or more"
say() { echo "scalar_check.sh: $*" >&2; }

launcher=()
command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSL_SCALAR=ON -DSL_BUILD_BENCH=OFF \
  "${launcher[@]}" > /dev/null
cmake --build "$build" -j "$jobs" --target battle-sim > "$build/build.log" || { cat "$build/build.log" >&2; exit 1; }
scalar="$build/battle-sim"
# The four-lane code is absent, not just unused: its mask instruction must not be in the binary.
if objdump -d "$scalar" 2> /dev/null | grep -q movmskps; then
  say "$scalar still holds SSE mask instructions: was SL_SCALAR passed?"
  exit 1
fi

failed=0
bash "$root/scripts/golden.sh" --sim "$scalar" || failed=1
bash "$root/scripts/same_battles.sh" "$native" "$root/content" "$scalar" "$root/content" "$battles" --jobs "$jobs" || failed=1
same_bench_positions scalar_check.sh "$native" "$scalar" "500 10" "2000 5" "8000 3" || failed=1
[ "$failed" = 0 ] && say "the scalar battle-sim fights the usual one's battles" || say "the scalar battle-sim differs"
exit "$failed"
