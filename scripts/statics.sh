#!/usr/bin/env bash
# Lists the writable statics of the game's code (every object file built from src/ in BUILD_DIR:
# data, zero-filled and thread-local objects, read-only data left out) and fails naming any that
# scripts/statics.allowed does not give, or an entry there that names nothing any more. A game's
# state belongs to its world (engine::World::local, services, single instances); the few statics
# left are each listed there with the reason they are not game state. Two kinds are left out as
# the language's own: the per-class registries (staticClassInfo's info, typeName's name), made once
# on first use and never changed, and World::local's type keys.
#
#   bash scripts/statics.sh [--print] BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/options.sh"
print=0
flag_options=(print)
take_options "$@"
[ ${#words[@]} = 1 ] || options_fail "one build folder"
build=${words[0]}
allowed="$(dirname "$0")/statics.allowed"
[ -d "$build/CMakeFiles" ] || { echo "statics.sh: $build holds no CMake build (no CMakeFiles folder)" >&2; exit 2; }
command -v objdump > /dev/null || { echo "statics.sh: objdump is not installed (Debian: binutils)" >&2; exit 2; }
mapfile -t objects < <(find "$build/CMakeFiles" -name '*.o' -path '*/src/*' | sort)
[ ${#objects[@]} -gt 0 ] || { echo "statics.sh: no object files from src/ under $build/CMakeFiles" >&2; exit 2; }

# One demangled name a line: objects in writable data, zero-filled or thread-local sections.
statics=$(for o in "${objects[@]}"; do objdump -t -C "$o"; done |
  awk -F'\t' '{ split($1, head, " "); section = head[length(head)] }
       section ~ /^\.(bss|data|tbss|tdata)/ && section !~ /^\.data\.rel\.ro/ {
         name = $2; sub(/^[0-9a-f]+ +/, "", name); sub(/^\.hidden +/, "", name); print name }' |
  grep -vE '^(std::|nlohmann::|CLI::|DW\.ref\.|guard variable for |__|_GLOBAL_|\.)' |
  grep -vE 'staticClassInfo\(\)::info$|::typeName(\[abi:cxx11\])?\(\) const::name$|^engine::detail::kLocalKey<' |
  sort -u) || true
if [ "$print" = 1 ]; then
  echo "$statics"
fi

# The allowed list: "NAME  # why" a line, NAME the start of a static's demangled name.
failed=0
prefixes=()
while IFS= read -r line; do
  [[ "$line" =~ ^[[:space:]]*(#|$) ]] && continue
  prefix=${line%%  #*}
  why=${line#*  #}
  if [ "$prefix" = "$line" ] || [ -z "${why// /}" ]; then
    echo "statics.sh: $allowed: \"$line\" gives no reason (NAME  # why)" >&2
    failed=1
    continue
  fi
  prefixes+=("$prefix")
done < "$allowed"
while IFS= read -r name; do
  [ -n "$name" ] || continue
  ok=0
  for p in "${prefixes[@]}"; do [[ "$name" == "$p"* ]] && { ok=1; break; }; done
  if [ $ok = 0 ]; then
    echo "statics.sh: a static outside the world: $name (put it in the world, or give it with its reason in scripts/statics.allowed)" >&2
    failed=1
  fi
done <<< "$statics"
# (A build without the desktop client has none of the client's.)
client_built=0
[[ " ${objects[*]} " == *"/src/client/"* ]] && client_built=1
for p in "${prefixes[@]}"; do
  [[ $client_built = 0 && "$p" == client::* ]] && continue
  if ! grep -qF -- "$p" <<< "$statics"; then
    echo "statics.sh: scripts/statics.allowed names $p, which is no static any more" >&2
    failed=1
  fi
done
exit $failed
