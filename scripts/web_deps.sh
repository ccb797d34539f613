#!/usr/bin/env bash
# The libraries of the web build, built with Debian's emscripten from Debian's own source
# packages: SDL2 (its emscripten backend), FreeType, SDL2_ttf and Recast/Detour.
#
#   bash scripts/web_deps.sh [--build DIR] [--cache CACHE] [--jobs J]
#
# DIR defaults to build-web; DIR/prefix is left pointing at the libraries. They are built once
# and kept in CACHE (default $SL_WEB_CACHE, else ~/.cache/skirmish-lines-web) under a key made of
# the four source packages' versions, emscripten's version and this script and web/deps (which
# hold every build flag): a later run, from any build folder or a fresh clone, with the same key
# takes them from there in a second. The sources come through a deb-src list in DIR/apt
# (`apt-get source`, the system's apt files untouched) into DIR/debsrc, only when building.
# Installs emscripten and dpkg-dev first where missing (as root).
set -euo pipefail
source "$(dirname "$0")/options.sh"
source "$(dirname "$0")/web_common.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-web" cache=$(web_cache_folder) jobs=6
value_options=(build cache jobs)
number_options=(jobs)
take_options "$@"
[ ${#words[@]} -eq 0 ] || options_fail "no arguments besides the options, not \"${words[*]}\""
[ "$jobs" -ge 1 ] || options_fail "--jobs is 1 or more"
mkdir -p "$build" "$cache"
build=$(cd "$build" && pwd)
cache=$(cd "$cache" && pwd)
say() { echo "web_deps.sh: $*" >&2; }

web_install emcc:emscripten dpkg-source:dpkg-dev
web_apt_ready
packages=(libsdl2 freetype libsdl2-ttf recastnavigation)
versions=()
for p in "${packages[@]}"; do versions+=("$p=$(web_source_version "$p")"); done
key=$( { printf '%s\n' "${versions[@]}" "emcc=$(emcc -dumpversion)"
         cat "$root/scripts/web_deps.sh" "$root"/web/deps/*; } | sha256sum | cut -c1-16)
entry="$cache/deps-$key"

if [ -f "$entry/.complete" ]; then
  say "reusing the libraries of ${versions[*]} ($entry)"
else
  say "building ${versions[*]} (key $key)"
  web_emscripten "$cache"
  rm -rf "$build/debsrc"
  mkdir -p "$build/debsrc"
  for v in "${versions[@]}"; do
    (cd "$build/debsrc" && web_apt source -qq "${v%%=*}=${v#*=}" > "$build/debsrc/${v%%=*}.log" 2>&1) ||
      { say "apt-get source ${v%%=*} failed: $(tail -1 "$build/debsrc/${v%%=*}.log")"; exit 1; }
  done
  src() { ls -d "$build"/debsrc/"$1"-[0-9]*/ | head -1; }
  work="$build/deps"
  prefix="$entry.$$"
  rm -rf "$work" "$prefix"
  mkdir -p "$work"
  log="$work/build.log"
  trap 'rm -rf "$prefix"' EXIT
  step() {  # NAME SOURCE CMAKE-OPTIONS...
    local name=$1 source=$2
    shift 2
    { emcmake cmake -S "$source" -B "$work/$name" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" &&
      cmake --build "$work/$name" -j "$jobs" && cmake --install "$work/$name"; } >> "$log" 2>&1 ||
      { say "building $name failed (the end of $log):"; tail -20 "$log" >&2; exit 1; }
  }
  # FreeType without its optional libraries (zlib, png, bzip2, brotli, harfbuzz: DejaVu needs none).
  step freetype "$(src freetype)" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  step sdl2 "$root/web/deps" -DSDL2_SOURCE="$(src libsdl2)" -DSDL2_TTF_SOURCE="$(src libsdl2-ttf)" \
    -DFREETYPE_PREFIX="$prefix"
  # Built as our own code is (no fused multiply-add: a battle's bits), with the same exceptions.
  step recast "$(src recastnavigation)" -DBUILD_SHARED_LIBS=OFF -DRECASTNAVIGATION_DEMO=OFF \
    -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF -DCMAKE_CXX_FLAGS="-ffp-contract=off -fwasm-exceptions"
  printf '%s\n' "${versions[@]}" "emcc=$(emcc -dumpversion)" > "$prefix/.complete"
  if ! mv -T "$prefix" "$entry" 2> /dev/null; then
    say "another run built the same libraries first: keeping its"
  fi
  trap - EXIT
  rm -rf "$prefix" "$work"
  # Older keys' libraries, past the three newest, go.
  ls -dt "$cache"/deps-????????????????/ 2> /dev/null | tail -n +4 | xargs -r rm -rf
fi
ln -sfn "$entry" "$build/prefix"
