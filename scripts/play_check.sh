#!/usr/bin/env bash
# End-to-end check of a battle-sim play script: runs tests/play/NAME.play (its first line may hold
# the run's options after "#!") and checks that every line of NAME.expect occurs in the output, in
# order, each as a plain substring of an output line after the previous match; a line starting
# with "& " may also match on the previous match's line, and a line starting with "! " must occur
# on no output line after the previous match. The run must end with status 0.
#
#   bash scripts/play_check.sh NAME [--sim PATH]      # prints the output on failure
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name="$1"; shift
sim="$root/build/battle-sim"
[ "${1:-}" = "--sim" ] && sim="$2"
script="$root/tests/play/$name.play"
expect="$root/tests/play/$name.expect"
read -r -a opts <<< "$(head -n 1 "$script" | sed -n 's/^#!//p')"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
"$sim" --content "$root/content" play "${opts[@]}" --script "$script" > "$out" || status=$?
if [ "$status" -ne 0 ]; then
  echo "play_check: $name: battle-sim play exited with $status" >&2
  tail -n 5 "$out" >&2
  exit 1
fi
# The same arguments give the same output, byte for byte.
if ! "$sim" --content "$root/content" play "${opts[@]}" --script "$script" | cmp -s - "$out"; then
  echo "play_check: $name: a second run printed something else" >&2
  exit 1
fi
line=0
while IFS= read -r want; do
  [ -z "$want" ] && continue
  from=$((line + 1))
  if [ "${want:0:2}" = "! " ]; then
    if tail -n +"$from" "$out" | grep -q -F -- "${want:2}"; then
      echo "play_check: $name: not expected after output line $line: ${want:2}" >&2
      exit 1
    fi
    continue
  fi
  if [ "${want:0:2}" = "& " ]; then
    want="${want:2}"
    [ "$line" -gt 0 ] && from=$line
  fi
  found=$(tail -n +"$from" "$out" | grep -n -F -m 1 -- "$want" | cut -d: -f1 || true)
  if [ -z "$found" ]; then
    echo "play_check: $name: expected, from output line $from: $want" >&2
    exit 1
  fi
  line=$((from + found - 1))
done < "$expect"
echo "play_check: $name: ok ($(wc -l < "$out") lines)"
