#!/usr/bin/env bash
# battle-sim built to WebAssembly with Debian's emscripten, to run under node: the web build's
# battles are checked against the native ones with it (scripts/same_battles.sh, golden.sh).
#
#   bash scripts/web_sim.sh [--build DIR] [--jobs J]
#
# DIR defaults to build-web. Installs what it needs from Debian first (emscripten, nodejs,
# dpkg-dev, nlohmann-json3-dev, libcli11-dev, fonttools, fonts-dejavu-core; as root), then
# builds into DIR with nothing downloaded at build time but Debian's own packages:
#   DIR/prefix     the libraries, Recast/Detour among them, built from Debian's source packages
#                  and kept across build folders (scripts/web_deps.sh)
#   DIR/sim/       our build (battle-sim.js and .wasm)
#   DIR/battle-sim runs DIR/sim/battle-sim.js under node, called as a native battle-sim is.
# A second run rebuilds only what changed; delete DIR to start over.
set -euo pipefail
source "$(dirname "$0")/options.sh"
source "$(dirname "$0")/web_common.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-web" jobs=6
value_options=(build jobs)
number_options=(jobs)
take_options "$@"
[ ${#words[@]} -eq 0 ] || options_fail "no arguments besides the options, not \"${words[*]}\""
[ "$jobs" -ge 1 ] || options_fail "--jobs is 1 or more"
mkdir -p "$build"
build=$(cd "$build" && pwd)
say() { echo "web_sim.sh: $*" >&2; }

# --- Debian packages and the libraries ---------------------------------------------------------
# fonttools and the DejaVu fonts too: the build folder is the web page's as well (scripts/web.sh),
# and its configuration makes the page's font subsets.
web_install emcc:emscripten node:nodejs dpkg-source:dpkg-dev /usr/include/nlohmann:nlohmann-json3-dev \
  /usr/include/CLI:libcli11-dev pyftsubset:fonttools /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:fonts-dejavu-core
node_major=$(node -p 'process.versions.node.split(".")[0]')
[ "$node_major" -ge 20 ] || { say "node $node_major is too old: wasm tail calls need node 20 or later"; exit 1; }
bash "$root/scripts/web_deps.sh" --build "$build" --jobs "$jobs"
web_emscripten "$(web_cache_folder)"

# --- battle-sim --------------------------------------------------------------------------------
web_configure sim.log
cmake --build "$build/sim" -j "$jobs" --target battle-sim
# --no-experimental-fetch: emscripten 3.1.6's loader takes node's fetch for a browser's. The wasm
# build keeps its navmesh files in DIR/data: their key holds Detour's tile layout, which differs
# in 32 bits, so sharing the native build's folder would have each replace the other's files
# (with a warning on stderr) at every turn.
cat > "$build/battle-sim" <<EOF
#!/bin/sh
XDG_DATA_HOME="$build/data" exec node --no-experimental-fetch "$build/sim/battle-sim.js" "\$@"
EOF
chmod +x "$build/battle-sim"
say "built $build/battle-sim ($(du -k "$build/sim/battle-sim.wasm" | cut -f1) KB of wasm)"
