#!/usr/bin/env bash
# A new player's walk through the whole game in several runs of battle-sim play that share one
# preferences file, as restarts of the game would: tests/walk/N_NAME.play in name order, each
# checked against N_NAME.expect (every line a plain substring of an output line, in order). The
# whole walk is run twice from a fresh file and must print the same both times.
#
#   bash scripts/walk_check.sh [--sim PATH]      # prints the failing run's last lines on failure
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sim="$root/build/battle-sim"
[ "${1:-}" = "--sim" ] && sim="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

walk() {  # $1: output folder
  mkdir -p "$1/prefs"
  for script in "$root"/tests/walk/*.play; do
    name=$(basename "$script" .play)
    status=0
    "$sim" --content "$root/content" play --prefs "$1/prefs/preferences.json" --script "$script" > "$1/$name.out" || status=$?
    if [ "$status" -ne 0 ]; then
      echo "walk_check: $name: battle-sim play exited with $status" >&2
      tail -n 5 "$1/$name.out" >&2
      exit 1
    fi
  done
}

walk "$work/a"
walk "$work/b"
for out in "$work"/a/*.out; do
  name=$(basename "$out" .out)
  cmp -s "$out" "$work/b/$name.out" || { echo "walk_check: $name: a second walk printed something else" >&2; exit 1; }
  line=0
  while IFS= read -r want; do
    [ -z "$want" ] && continue
    found=$(tail -n +"$((line + 1))" "$out" | grep -n -F -m 1 -- "$want" | cut -d: -f1 || true)
    if [ -z "$found" ]; then
      echo "walk_check: $name: expected, from output line $((line + 1)): $want" >&2
      exit 1
    fi
    line=$((line + found))
  done < "$root/tests/walk/$name.expect"
  echo "walk_check: $name: ok ($(wc -l < "$out") lines)"
done
