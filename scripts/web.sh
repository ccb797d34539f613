#!/usr/bin/env bash
# The game as a web page, built with Debian's emscripten, and served on this machine if asked:
#
#   bash scripts/web.sh [--build DIR] [--jobs J] [--serve PORT]
#
# DIR defaults to build-web; the page is DIR/page/ (index.html, manifest.webmanifest, icons,
# skirmish-lines.js, .wasm and .data: the content and subsets of the two fonts holding every
# character of its texts). --serve PORT then serves that folder at http://localhost:PORT/ until
# stopped (python3's http.server, on this machine only). Installs what it needs from Debian first
# (as root): emscripten, fonttools, fonts-dejavu-core and what scripts/web_sim.sh installs; the
# libraries come from Debian's source packages, built once (scripts/web_deps.sh). The sizes
# served, raw and gzip -9, are said at the end.
set -euo pipefail
source "$(dirname "$0")/options.sh"
source "$(dirname "$0")/web_common.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-web" jobs=6 serve=""
value_options=(build jobs serve)
number_options=(jobs serve)
take_options "$@"
[ ${#words[@]} -eq 0 ] || options_fail "no arguments besides the options, not \"${words[*]}\""
[ "$jobs" -ge 1 ] || options_fail "--jobs is 1 or more"
[ -z "$serve" ] || { [ "$serve" -ge 1 ] && [ "$serve" -le 65535 ]; } || options_fail "--serve takes a port from 1 to 65535"
mkdir -p "$build"
build=$(cd "$build" && pwd)
say() { echo "web.sh: $*" >&2; }

web_install emcc:emscripten dpkg-source:dpkg-dev /usr/include/nlohmann:nlohmann-json3-dev \
  /usr/include/CLI:libcli11-dev pyftsubset:fonttools /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:fonts-dejavu-core
bash "$root/scripts/web_deps.sh" --build "$build" --jobs "$jobs"
web_emscripten "$(web_cache_folder)"

# One build for the page and the wasm battle-sim (scripts/web_sim.sh): they share the game's code.
web_configure page.log
cmake --build "$build/sim" -j "$jobs" --target skirmish-lines
ln -sfn sim/page "$build/page"

page="$build/page"
total_raw=0 total_gz=0
for f in "$page"/*; do
  raw=$(stat -c %s "$f")
  gz=$(gzip -9 -c "$f" | wc -c)
  total_raw=$((total_raw + raw)) total_gz=$((total_gz + gz))
  printf 'web.sh: %-24s %9d bytes, %9d gzip -9\n' "$(basename "$f")" "$raw" "$gz" >&2
done
say "the page: $page ($total_raw bytes, $total_gz with gzip -9)"
if [ -n "$serve" ]; then
  say "serving it at http://localhost:$serve/ (Ctrl-C stops)"
  exec /usr/bin/python3 -m http.server --bind 127.0.0.1 --directory "$page" "$serve"
fi
