# What the web build's scripts share (sourced, not run): set $build (the build folder) first.
#
#   web_install CMD:PKG...  installs Debian's package PKG where command or path CMD is missing
#                        (as root; says what is needed otherwise)
#   web_apt ARGS...      apt-get on a deb-src list of the system's own Debian sources, kept with
#                        its package lists in $build/apt (the system's apt files stay as they are)
#   web_apt_ready        makes that list and reads its package lists (once a day at most)
#   web_source_version P the version of Debian's source package P that `web_apt source` fetches
#   web_emscripten CACHE emscripten with a writable copy of Debian's cache in CACHE/emcache-VERSION,
#                        shared by every build folder (wasm exceptions need libraries built that
#                        Debian does not ship prebuilt: the first link builds them, once)
#   web_configure LOG    configures $build/sim, the one build of the wasm battle-sim and the page
#                        (set $root, the source tree, too), its output in $build/LOG: with ccache
#                        where there is one, paths taken from the source tree, so that the build
#                        of another clone of it (CI's) finds what this one compiled
#   web_cache_folder     where the built libraries and that copy are kept across build folders:
#                        $SL_WEB_CACHE, else ${XDG_CACHE_HOME:-~/.cache}/skirmish-lines-web

web_install() {
  local need=() pair
  for pair in "$@"; do
    if [[ "${pair%%:*}" == /* ]]; then
      [ -e "${pair%%:*}" ] || need+=("${pair#*:}")
    else
      command -v "${pair%%:*}" > /dev/null || need+=("${pair#*:}")
    fi
  done
  [ ${#need[@]} -gt 0 ] || return 0
  [ "$(id -u)" = 0 ] || { echo "$(basename "$0"): needs ${need[*]}: run as root, or install them" >&2; exit 1; }
  echo "$(basename "$0"): installing ${need[*]}" >&2
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 "${need[@]}"
}

web_configure() {
  local launcher=()
  if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
  fi
  emcmake cmake -S "$root" -B "$build/sim" -DCMAKE_BUILD_TYPE=Release -DSL_WEB_PREFIX="$build/prefix" "${launcher[@]}" \
    > "$build/$1" 2>&1 || { tail -20 "$build/$1" >&2; return 1; }
}

web_cache_folder() {
  echo "${SL_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/skirmish-lines-web}"
}

web_apt() {
  apt-get -o Dir::Etc::SourceList="$build/apt/sources.list" -o Dir::Etc::SourceParts="$build/apt/sources.list.d" \
    -o Dir::State::Lists="$build/apt/lists" -o Dir::Cache="$build/apt/cache" -o Debug::NoLocking=1 "$@"
}

web_apt_ready() {
  local stamp="$build/apt/lists/.updated"
  if [ -f "$stamp" ] && [ -n "$(find "$stamp" -mmin -1440)" ]; then return 0; fi
  mkdir -p "$build/apt/sources.list.d" "$build/apt/lists/partial" "$build/apt/cache/archives/partial"
  rm -f "$build/apt/sources.list.d"/*
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list > "$build/apt/sources.list"
  else
    : > "$build/apt/sources.list"
  fi
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" > "$build/apt/sources.list.d/$(basename "$f")"
  done
  for f in /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" > "$build/apt/sources.list.d/$(basename "$f")"
  done
  web_apt update -qq
  touch "$stamp"
}

web_source_version() {
  local v
  v=$(web_apt source --print-uris -qq "$1" 2>/dev/null | awk -v p="$1" '$2 ~ "^" p "_.*\\.dsc$" { v = $2; sub("^" p "_", "", v); sub("\\.dsc$", "", v); print v }' | head -1)
  [ -n "$v" ] || { echo "$(basename "$0"): Debian has no source package $1 in the lists of $build/apt" >&2; return 1; }
  echo "$v"
}

web_emscripten() {
  local version copy
  version=$(emcc -dumpversion)
  copy="$1/emcache-$version"
  if [ ! -f "$copy/.copied" ]; then
    echo "$(basename "$0"): copying Debian's emscripten cache to $copy" >&2
    mkdir -p "$1"
    rm -rf "$copy" "$copy.$$"
    cp -a "$(em-config CACHE)" "$copy.$$"
    touch "$copy.$$/.copied"
    mv -T "$copy.$$" "$copy" 2> /dev/null || rm -rf "$copy.$$"   # another run's copy came first
  fi
  export EM_CACHE="$copy"
  export EM_FROZEN_CACHE=""             # Debian freezes its cache; empty reads as not frozen
  export NODE_PATH=/usr/share/nodejs    # Debian's acorn, for emcc's JavaScript optimizer
}
