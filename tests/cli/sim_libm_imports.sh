#!/usr/bin/env bash
# battle-sim takes no transcendental function (sin, atan2, cbrt, exp, pow, ...) from the C library:
# each C library rounds them in its own way, so a battle would come out differently on another
# platform. The simulation uses src/platform/PortableMath.h instead.
#
#   bash tests/cli/sim_libm_imports.sh BATTLE_SIM
set -euo pipefail
sim=${1:-}
[ -n "$sim" ] && [ -x "$sim" ] || { echo "sim_libm_imports.sh: no battle-sim at \"$sim\"" >&2; exit 2; }
command -v nm > /dev/null || { echo "sim_libm_imports.sh: nm (binutils) is not installed" >&2; exit 2; }
imports=$(nm -D --undefined-only "$sim" | awk '{print $NF}' | sed 's/@.*//')
[ -n "$imports" ] || { echo "sim_libm_imports.sh: nm lists no imports of $sim (not a dynamic executable?)" >&2; exit 2; }
names='(sin|cos|tan|sincos|asin|acos|atan|atan2|sinh|cosh|tanh|asinh|acosh|atanh|exp|exp2|exp10|expm1|log|log2|log10|log1p|pow|cbrt|hypot|erf|erfc|lgamma|tgamma)[fl]?'
found=$(grep -xE "$names" <<< "$imports" | sort -u | tr '\n' ' ' || true)
if [ -n "$found" ]; then
  echo "sim_libm_imports.sh: $sim calls the C library's ${found% }: use engine::portable (src/platform/PortableMath.h)" >&2
  exit 1
fi
