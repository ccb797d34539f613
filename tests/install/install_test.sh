#!/usr/bin/env bash
# Installs a build to a fresh prefix and runs the installed programs from outside the source tree:
# a battle, a screenshot, and a damaged installed content file that they name (so they read the
# installed content, not the source tree's). Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
prefix=$(mktemp -d /tmp/skirmish-install.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
unset SKIRMISH_CONTENT_DIR
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
share="$prefix/share/skirmish-lines"
for f in bin/battle-sim bin/skirmish-lines share/skirmish-lines/content/units.json \
         share/skirmish-lines/content/strings/languages.json share/skirmish-lines/fonts/DejaVuSans.ttf \
         share/applications/skirmish-lines.desktop share/icons/hicolor/scalable/apps/skirmish-lines.svg; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
grep -q '^Exec=skirmish-lines$' "$prefix/share/applications/skirmish-lines.desktop" || fail "the desktop entry does not start the game"

cd "$prefix"  # nowhere near the source tree
"$prefix/bin/battle-sim" run --mode random --seed 3 >"$prefix/battle.json" || fail "the installed battle-sim failed"
grep -q '"winner":"' "$prefix/battle.json" || fail "the battle had no winner: $(head -c 300 "$prefix/battle.json")"
"$prefix/bin/skirmish-lines" --seed 3 --screenshot "$prefix/shot.png" --at 2 >/dev/null || fail "the installed client drew no frame"
[ -s "$prefix/shot.png" ] || fail "no screenshot"

# Damage the installed content: the installed programs must name the installed file.
echo '{' >"$share/content/units.json"
if "$prefix/bin/battle-sim" catalogue >/dev/null 2>"$prefix/err"; then fail "battle-sim read content from elsewhere"; fi
grep -q "$share/content/units.json" "$prefix/err" || fail "battle-sim did not name the installed file: $(cat "$prefix/err")"
if "$prefix/bin/skirmish-lines" --screenshot "$prefix/shot2.png" >/dev/null 2>"$prefix/err"; then
  fail "skirmish-lines read content from elsewhere"
fi
grep -q "$share/content/units.json" "$prefix/err" || fail "skirmish-lines did not name the installed file: $(cat "$prefix/err")"
echo "install test: installed to $prefix, a battle, a screenshot and the installed content all check out"
