#!/usr/bin/env bash
# The web page played in headless Chromium as a phone (tests/web/browser_check.js): the home
# screen, the consent popup closed by a touch and kept over a reload (and not kept when the
# browser's storage refuses the write), the sound started by the first touch, a hold and a swipe,
# a tap into a random battle, the browser's back as the pause control, a turn to landscape, the
# battle kept in the history over a reload, and every play script of tests/play run in the page
# printing what the native client prints.
#
#   bash scripts/web_page_check.sh [--page DIR] [--client PATH] [--out DIR] [--walk]
#
# DIR is the built page (scripts/web.sh makes it; default build-web/page), PATH the native
# client to compare with (default build/skirmish-lines), OUT where the screenshots, the consoles
# and both sides' outputs are kept (default build-web/browser-check). --walk then also plays a
# new player's whole game in the page by touch, on the phone held upright and turned sideways
# (tests/web/touch_walk.js; a screenshot of every screen in OUT-walk/). Installs what it needs
# first: Debian's chromium and nodejs (as root), and puppeteer-core from npm into
# build-web/browser-test (never globally). Exit 0 when every check passed, 1 when one failed.
set -euo pipefail
source "$(dirname "$0")/options.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
page="$root/build-web/page" client="$root/build/skirmish-lines" out="$root/build-web/browser-check"
walk=""
value_options=(page client out)
flag_options=(walk)
take_options "$@"
[ ${#words[@]} -eq 0 ] || options_fail "no arguments besides the options, not \"${words[*]}\""
say() { echo "web_page_check.sh: $*" >&2; }
[ -f "$page/index.html" ] || { say "no page at $page (build it with scripts/web.sh)"; exit 2; }
[ -x "$client" ] || { say "no native client at $client (build it first)"; exit 2; }

need=()
command -v chromium > /dev/null || need+=(chromium)
command -v node > /dev/null || need+=(nodejs)
command -v npm > /dev/null || need+=(npm)
if [ ${#need[@]} -gt 0 ]; then
  [ "$(id -u)" = 0 ] || { say "needs ${need[*]}: run as root, or install them"; exit 1; }
  say "installing ${need[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 "${need[@]}"
fi

# puppeteer-core at the version tests/web/package.json names, in the build folder.
tools="$root/build-web/browser-test"
mkdir -p "$tools"
if ! cmp -s "$root/tests/web/package.json" "$tools/package.json" || [ ! -d "$tools/node_modules/puppeteer-core" ]; then
  cp "$root/tests/web/package.json" "$tools/package.json"
  say "installing puppeteer-core into $tools"
  (cd "$tools" && npm install --no-audit --no-fund --loglevel=error > npm.log 2>&1) || { say "npm install failed (see $tools/npm.log)"; exit 1; }
fi

# The native client keeps its navmeshes apart from the user's.
export XDG_DATA_HOME="$out-native-data"
mkdir -p "$XDG_DATA_HOME"
start=$(date +%s)
status=0
NODE_PATH="$tools/node_modules" node "$root/tests/web/browser_check.js" "$page" "$out" "$client" "$root/content" \
  "$root"/tests/play/*.play || status=$?
say "took $(( $(date +%s) - start )) s; screenshots and consoles in $out"
if [ -n "$walk" ]; then
  start=$(date +%s)
  NODE_PATH="$tools/node_modules" node "$root/tests/web/touch_walk.js" "$page" "$out-walk" || status=$?
  say "the walk took $(( $(date +%s) - start )) s; its screenshots in $out-walk"
fi
exit "$status"
