#!/usr/bin/env bash
# battle-sim built to WebAssembly with Debian's emscripten, to run under node: the web build's
# battles are checked against the native ones with it (scripts/same_battles.sh, golden.sh).
#
#   bash scripts/web_sim.sh [--build DIR] [--jobs J]
#
# DIR defaults to build-web. Installs what it needs from Debian first (emscripten, nodejs,
# dpkg-dev, nlohmann-json3-dev, libcli11-dev; as root), then builds into DIR with nothing
# downloaded at build time but Debian's own packages:
#   DIR/apt/       a deb-src list made from the system's own sources, and its package lists
#                  (apt-get runs on these; the system's apt files stay as they are)
#   DIR/debsrc/    Debian's source package of recastnavigation (apt-get source)
#   DIR/emcache/   a copy of Debian's emscripten cache, writable (wasm exceptions need libraries
#                  built that Debian does not ship prebuilt)
#   DIR/prefix/    Recast/Detour for wasm;  DIR/sim/  our build (battle-sim.js and .wasm)
#   DIR/battle-sim runs DIR/sim/battle-sim.js under node, called as a native battle-sim is.
# A second run rebuilds only what changed; delete DIR to start over.
set -euo pipefail
source "$(dirname "$0")/options.sh"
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

# --- Debian packages ---------------------------------------------------------------------------
need=()
command -v emcc > /dev/null || need+=(emscripten)
command -v node > /dev/null || need+=(nodejs)
command -v dpkg-source > /dev/null || need+=(dpkg-dev)
[ -d /usr/include/nlohmann ] || need+=(nlohmann-json3-dev)
[ -d /usr/include/CLI ] || need+=(libcli11-dev)
if [ ${#need[@]} -gt 0 ]; then
  [ "$(id -u)" = 0 ] || { say "needs ${need[*]}: run as root, or install them"; exit 1; }
  say "installing ${need[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 "${need[@]}"
fi
node_major=$(node -p 'process.versions.node.split(".")[0]')
[ "$node_major" -ge 20 ] || { say "node $node_major is too old: wasm tail calls need node 20 or later"; exit 1; }

# --- Recast/Detour's source, through a private deb-src list ------------------------------------
apt_in_build() {
  apt-get -o Dir::Etc::SourceList="$build/apt/sources.list" -o Dir::Etc::SourceParts="$build/apt/sources.list.d" \
    -o Dir::State::Lists="$build/apt/lists" -o Dir::Cache="$build/apt/cache" -o Debug::NoLocking=1 "$@"
}
if ! ls -d "$build"/debsrc/recastnavigation-*/Detour > /dev/null 2>&1; then
  mkdir -p "$build/apt/sources.list.d" "$build/apt/lists/partial" "$build/apt/cache/archives/partial" "$build/debsrc"
  # The system's own Debian sources, as deb-src.
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list > "$build/apt/sources.list"
  else
    : > "$build/apt/sources.list"
  fi
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" > "$build/apt/sources.list.d/$(basename "$f")"
  done
  for f in /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" > "$build/apt/sources.list.d/$(basename "$f")"
  done
  say "fetching Debian's source of recastnavigation"
  apt_in_build update -qq
  (cd "$build/debsrc" && apt_in_build source -qq recastnavigation)
fi
recast_src=$(ls -d "$build"/debsrc/recastnavigation-*/ | head -1)

# --- emscripten with a writable cache ----------------------------------------------------------
if [ ! -f "$build/emcache/.copied" ]; then
  say "copying Debian's emscripten cache"
  rm -rf "$build/emcache"
  cp -a "$(em-config CACHE)" "$build/emcache"
  touch "$build/emcache/.copied"
fi
export EM_CACHE="$build/emcache"
export EM_FROZEN_CACHE=""             # Debian freezes its cache; empty reads as not frozen
export NODE_PATH=/usr/share/nodejs    # Debian's acorn, for emcc's JavaScript optimizer

# --- Recast/Detour for wasm --------------------------------------------------------------------
# Built as our own code is (no fused multiply-add), with the same exceptions.
if [ ! -f "$build/prefix/lib/libDetour.a" ] || [ "$recast_src" -nt "$build/prefix/lib/libDetour.a" ]; then
  emcmake cmake -S "$recast_src" -B "$build/recast" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DRECASTNAVIGATION_DEMO=OFF -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF \
    -DCMAKE_CXX_FLAGS="-ffp-contract=off -fwasm-exceptions" -DCMAKE_INSTALL_PREFIX="$build/prefix" > "$build/recast.log"
  cmake --build "$build/recast" -j "$jobs" >> "$build/recast.log"
  cmake --install "$build/recast" >> "$build/recast.log"
fi

# --- battle-sim --------------------------------------------------------------------------------
emcmake cmake -S "$root" -B "$build/sim" -DCMAKE_BUILD_TYPE=Release -DSL_WEB_PREFIX="$build/prefix" > "$build/sim.log"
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
