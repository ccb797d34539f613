#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz (clang's libFuzzer with ASan) and runs each for a
# fixed time on its seed corpus. Fails when any target finds an input that crashes, trips
# AddressSanitizer, leaks, hangs (10 s for one input) or breaks a target's own checks.
#
#   scripts/fuzz.sh [--seconds N] [--parallel P] [--jobs J] [TARGET...]   TARGET: content prefs localization play recordings
#
# Defaults: 60 seconds per target, all targets, up to one target per core at once, a build on
# every core (--jobs). Inputs found
# to fail are kept in build-fuzz/findings/TARGET/ (replay one: build-fuzz/fuzz_TARGET FILE); the
# corpus each run grows is build-fuzz/corpus/TARGET/ (kept between runs); logs in build-fuzz/logs/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
parallel=$(nproc)
jobs=$(nproc)
source "$root/scripts/options.sh"
value_options=(seconds parallel jobs)
number_options=(seconds parallel jobs)
take_options "$@"
targets=("${words[@]}")
[ ${#targets[@]} -gt 0 ] || targets=(content prefs localization play recordings)
for t in "${targets[@]}"; do
  [ -f "$root/tests/fuzz/fuzz_$t.cpp" ] || { echo "fuzz: no target \"$t\" (tests/fuzz/fuzz_$t.cpp)" >&2; exit 2; }
done

bash "$root/scripts/setup.sh"
build="$root/build-fuzz"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSL_FUZZ=ON \
  -DSL_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/logs"
run_one() {
  local t=$1
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  # The first folder collects what the run finds new; the seeds are read only.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -dict="$root/tests/fuzz/json.dict" -artifact_prefix="$build/findings/$t/" \
    "$build/corpus/$t" "$root/tests/fuzz/corpus/$t" >"$build/logs/$t.log" 2>&1
}

status=0
pids=()
names=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  names+=("$t")
  # At most $parallel at once.
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 1; done
done
for i in "${!pids[@]}"; do
  t=${names[$i]}
  if wait "${pids[$i]}"; then result=ok; else result=FAILED; status=1; fi
  log="$build/logs/$t.log"
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1 || true)
  corpus=$(find "$build/corpus/$t" -type f | wc -l)
  echo "fuzz $t: $result, ${execs:-?} inputs in ${seconds} s, ${cov:-no coverage line}, corpus $corpus"
  if [ "$result" = FAILED ]; then
    echo "--- $log (end)"; tail -40 "$log"
    echo "--- findings: $(ls "$build/findings/$t" 2>/dev/null | tr '\n' ' ')"
  fi
done
exit $status
