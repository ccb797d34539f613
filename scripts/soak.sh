#!/usr/bin/env bash
# Runs many random battles under the sanitizer build (ASan, UBSan, LeakSanitizer) on every core
# and reports crashes, sanitizer reports, hangs and battles that reached the time cap.
#
#   scripts/soak.sh [N] [--first SEED] [--jobs J] [--sim PATH]
#
# N battles (default 1000) with the seeds FIRST .. FIRST+N-1 (default 1) in random mode, J at once
# (default: every core). --sim runs another battle-sim instead of building build-asan's. A battle
# that runs more than 10 minutes of wall time is a hang. Fails on any crash, sanitizer report or
# hang; battles at the cap are listed (some armies cannot end a battle by the rules) but pass.
# What went wrong is kept in build-asan/soak/ (one folder per failing seed).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=1000
first=1
jobs=$(nproc)
sim=""
source "$root/scripts/options.sh"
value_options=(first jobs sim)
number_options=(first jobs)
take_options "$@"
[ ${#words[@]} -le 1 ] || options_fail "one battle count at most, not: ${words[*]}"
count=${words[0]:-$count}
[[ "$count" =~ ^[0-9]+$ ]] || options_fail "the battle count is a whole number, not \"$count\""

if [ -z "$sim" ]; then
  bash "$root/scripts/setup.sh"
  build="$root/build-asan"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DSL_SANITIZE=ON -DSL_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$jobs" --target battle-sim
  sim="$build/battle-sim"
fi
out="$root/build-asan/soak"
rm -rf "$out"
mkdir -p "$out"

# One battle: prints "SEED KIND" where KIND is ok, cap, crash, sanitizer or hang.
one() {
  local sim=$1 out=$2 seed=$3 dir
  dir=$(mktemp -d "$out/run.XXXXXX")
  local status=0
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    timeout -s KILL 600 "$sim" run --mode random --seed "$seed" >"$dir/stdout" 2>"$dir/stderr" || status=$?
  local kind=ok
  if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: (Address|Undefined|Leak)' "$dir/stderr"; then
    kind=sanitizer
  elif [ $status -eq 137 ]; then
    kind=hang
  elif [ $status -ne 0 ]; then
    kind=crash
  elif grep -q '"winner":null' "$dir/stdout"; then
    kind=cap
  fi
  if [ $kind = ok ] || [ $kind = cap ]; then rm -rf "$dir"; else mv "$dir" "$out/seed-$seed"; fi
  echo "$seed $kind"
}
export -f one

start=$(date +%s)
seq "$first" $((first + count - 1)) | xargs -P "$jobs" -I{} bash -c 'one "$@"' _ "$sim" "$out" {} >"$out/results.txt"
elapsed=$(( $(date +%s) - start ))

summary() { awk -v k="$1" '$2 == k { n++ } END { print n + 0 }' "$out/results.txt"; }
seeds() { awk -v k="$1" '$2 == k { printf "%s ", $1 }' "$out/results.txt" | head -c 400; }
ok=$(summary ok); cap=$(summary cap); crash=$(summary crash); san=$(summary sanitizer); hang=$(summary hang)
echo "soak: $count battles in ${elapsed} s on $jobs workers: $ok ended, $cap at the time cap, $crash crashed," \
  "$san sanitizer reports, $hang hung"
[ "$cap" -eq 0 ] || echo "soak: at the cap (seeds): $(seeds cap)"
for k in crash sanitizer hang; do
  n=$(summary $k)
  if [ "$n" -gt 0 ]; then
    echo "soak: $k (seeds): $(seeds $k)"
    s=$(awk -v k="$k" '$2 == k { print $1; exit }' "$out/results.txt")
    echo "--- seed $s, stderr (end):"; tail -30 "$out/seed-$s/stderr"
  fi
done
[ $((crash + san + hang)) -eq 0 ]
