#!/usr/bin/env bash
# Checks that the source folders include one another one way only: reads every #include "DIR/..."
# line under src/, builds the folder graph and fails naming the folders of any cycle (with one
# include line of each edge on it). Prints the graph with --print.
#
#   bash scripts/include_cycles.sh [--print]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/src"
folders=$(find . -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort)
# "from to file:line" for every include of another source folder.
edges=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' --include='*.h' --include='*.cpp' . |
  sed -E 's#^\./([^/]+)/([^:]+):([0-9]+):[[:space:]]*\#[[:space:]]*include[[:space:]]*"([^/"]+)/.*#\1 \4 \1/\2:\3#' |
  awk -v folders="$folders" 'BEGIN { n = split(folders, f, "\n"); for (i = 1; i <= n; i++) known[f[i]] = 1 }
       $1 != $2 && ($2 in known) { print }')
if [ "${1:-}" = "--print" ]; then
  echo "$edges" | awk '{ print $1 " -> " $2 }' | sort -u
fi
echo "$edges" | awk '
  { if (!(($1, $2) in at)) at[$1, $2] = $3; reach[$1, $2] = 1; node[$1] = 1; node[$2] = 1 }
  END {
    for (k in node) for (i in node) if ((i, k) in reach) for (j in node) if ((k, j) in reach) reach[i, j] = 1
    bad = 0
    for (i in node) if ((i, i) in reach) { cyc[i] = 1; bad = 1 }
    if (!bad) { print "include_cycles: no include cycles between source folders"; exit 0 }
    printf "include_cycles: source folders on an include cycle:"
    for (i in cyc) printf " %s", i
    print ""
    for (i in cyc) for (j in cyc) if ((i, j) in at && (j, i) in reach) print "  " i " -> " j " (" at[i, j] ")"
    exit 1
  }'
