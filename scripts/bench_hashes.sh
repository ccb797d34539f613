# Sourced by the checks that another build of battle-sim fights the usual one's battles
# (scalar_check.sh, web_check.sh): the end positions of crowd benches, compared.
#
#   same_bench_positions NAME USUAL OTHER "PER_SIDE SECONDS"...
#
# Runs each bench on one thread with USUAL and with OTHER, says on stderr whether their
# positions_hash agree, and returns 1 when any differs.
same_bench_positions() {
  local name=$1 usual=$2 other=$3 failed=0 setup a b
  shift 3
  for setup in "$@"; do
    set -- $setup
    a=$("$usual" --threads 1 bench --per-side "$1" --seconds "$2" | grep -o '"positions_hash":"[0-9a-f]*"')
    b=$("$other" --threads 1 bench --per-side "$1" --seconds "$2" | grep -o '"positions_hash":"[0-9a-f]*"')
    if [ -n "$a" ] && [ "$a" = "$b" ]; then
      echo "$name: bench $1 a side, $2 s: the same end positions ($a)" >&2
    else
      echo "$name: bench $1 a side, $2 s: end positions DIFFER (usual ${a:-none}, other ${b:-none})" >&2
      failed=1
    fi
  done
  return "$failed"
}
