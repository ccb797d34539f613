#!/usr/bin/env bash
# Same-run speed of two builds on this machine: `battle-sim bench` on a few set-ups and a few
# engine_bench benchmarks (the engine_bench beside each battle-sim), old and new taking turns
# round by round (which goes first alternates), with the load average before and after. Prints
# the median of each figure over the rounds and the ratio new/old; the machine is shared, so only
# the ratios of one run mean anything. Also says whether the bench's unit positions at the end
# (positions_hash) agree between the builds.
#
#   bash scripts/bench_pair.sh OLD_SIM OLD_CONTENT NEW_SIM NEW_CONTENT [--rounds R] [--engine-filter REGEX]
#
# R defaults to 5. --engine-filter picks engine_bench benchmarks (default: a few of each kind);
# "none" leaves engine_bench out.
set -euo pipefail
source "$(dirname "$0")/options.sh"
rounds=5
engine_filter='BM_EveryFrameBehaviours/10000$|BM_RoutinesWakingEveryHalfSecond/10000$|BM_LongWaitingRoutines/10000$|NavWorld_Battle/2000/|DetourCrowd_Battle/2000/|BM_TriggerStepGrid/units:2000/'
value_options=(rounds engine_filter)
number_options=(rounds)
take_options "$@"
[ ${#words[@]} = 4 ] || options_fail "OLD_SIM OLD_CONTENT NEW_SIM NEW_CONTENT, then options"
[ "$rounds" -ge 1 ] || options_fail "--rounds is 1 or more"
sims=("${words[0]}" "${words[2]}") contents=("${words[1]}" "${words[3]}") names=(old new)
for i in 0 1; do
  [ -x "${sims[$i]}" ] || { echo "bench_pair.sh: no battle-sim at ${sims[$i]}" >&2; exit 2; }
  [ -d "${contents[$i]}" ] || { echo "bench_pair.sh: no content folder ${contents[$i]}" >&2; exit 2; }
done
engines=("$(dirname "${sims[0]}")/engine_bench" "$(dirname "${sims[1]}")/engine_bench")
if [ "$engine_filter" != none ] && { ! [ -x "${engines[0]}" ] || ! [ -x "${engines[1]}" ]; }; then
  echo "bench_pair.sh: no engine_bench beside both battle-sims; leaving it out" >&2
  engine_filter=none
fi

# The bench set-ups: units per side | battlefield ("" for the bench's own choice) | game seconds.
setups=("200||20" "500||20" "2000||10" "1000|Old Bridge|10")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
field() { sed -n "s/.*\"$1\":\\([^,}]*\\).*/\\1/p" <<< "$2" | tr -d '"'; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "bench_pair.sh: load before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, $rounds rounds"
for ((r = 1; r <= rounds; r++)); do
  order=(0 1)
  [ $((r % 2)) = 0 ] && order=(1 0)
  for s in "${!setups[@]}"; do
    IFS='|' read -r per fieldName seconds <<< "${setups[$s]}"
    for i in "${order[@]}"; do
      args=(bench --per-side "$per" --seconds "$seconds")
      [ -n "$fieldName" ] && args+=(--field "$fieldName")
      line=$("${sims[$i]}" --content "${contents[$i]}" "${args[@]}")
      for k in rtf frame_ms_p50 ns_per_unit_frame positions_hash field; do
        field "$k" "$line" >> "$tmp/$s.${names[$i]}.$k"
      done
    done
  done
  if [ "$engine_filter" != none ]; then
    for i in "${order[@]}"; do
      "${engines[$i]}" --benchmark_filter="$engine_filter" 2>/dev/null |
        awk '$1 ~ /^(BM_|[A-Za-z]+_Battle)/ && $3 ~ /^(ns|us|ms|s)$/ {
               f = ($3 == "ns") ? 0.001 : ($3 == "ms") ? 1000 : ($3 == "s") ? 1e6 : 1
               print $1, $2 * f }' >> "$tmp/engine.${names[$i]}"
    done
  fi
done
echo "bench_pair.sh: load after: $(cut -d' ' -f1-3 /proc/loadavg)"

printf '%-46s %12s %12s %9s\n' "battle-sim bench (median)" old new new/old
for s in "${!setups[@]}"; do
  IFS='|' read -r per fieldName seconds <<< "${setups[$s]}"
  where=$(head -n 1 "$tmp/$s.new.field")
  for k in rtf frame_ms_p50 ns_per_unit_frame; do
    o=$(median < "$tmp/$s.old.$k") n=$(median < "$tmp/$s.new.$k")
    printf '%-46s %12s %12s %9s\n' "$per a side, $where, $k" "$o" "$n" "$(awk -v o="$o" -v n="$n" 'BEGIN { printf "%.3f", n / o }')"
  done
  if [ "$(sort -u "$tmp/$s.old.positions_hash" "$tmp/$s.new.positions_hash" | wc -l)" = 1 ]; then
    echo "  $per a side: end positions the same in both builds"
  else
    echo "  $per a side: end positions DIFFER (old $(sort -u "$tmp/$s.old.positions_hash" | tr '\n' ' '), new $(sort -u "$tmp/$s.new.positions_hash" | tr '\n' ' '))"
  fi
done
if [ "$engine_filter" != none ]; then
  printf '%-52s %12s %12s %9s\n' "engine_bench real time, us (median)" old new new/old
  for b in $(cut -d' ' -f1 "$tmp/engine.old" | sort -u); do
    o=$(awk -v b="$b" '$1 == b { print $2 }' "$tmp/engine.old" | median)
    n=$(awk -v b="$b" '$1 == b { print $2 }' "$tmp/engine.new" | median)
    printf '%-52s %12s %12s %9s\n' "$b" "$o" "$n" "$(awk -v o="$o" -v n="$n" 'BEGIN { if (o > 0) printf "%.3f", n / o; else print "-" }')"
  done
fi
