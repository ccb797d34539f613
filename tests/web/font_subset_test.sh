#!/usr/bin/env bash
# The page's font subsets (web/font_subset.py): every character of the content's texts is kept
# (and printable ASCII, and nothing else), and a text a font cannot draw or a damaged content file
# stops the build in one line naming the file, the place in it and the character.
#
#   bash tests/web/font_subset_test.sh
#
# Needs Debian's python3 with fontTools (apt-get install fonttools) and fonts-dejavu-core.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
python=/usr/bin/python3
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
fail() { echo "font_subset_test: $*" >&2; failed=$((failed + 1)); }

# CASE STATUS MESSAGE JSON [FONT]: one content file strings/t.json holding JSON, subset for FONT
# (DejaVu Sans unless given); the run's status, and a part of its one line of stderr.
run_case() {
  local name=$1 want=$2 message=$3 json=$4 given=${5:-$font} status=0 err
  rm -rf "$work/content" "$work/out"
  mkdir -p "$work/content/strings"
  printf '%s' "$json" > "$work/content/strings/t.json"
  err=$("$python" "$root/web/font_subset.py" --content "$work/content" --out "$work/out" "$given" 2>&1 >/dev/null) || status=$?
  if [ "$status" != "$want" ] || [[ "$err" != *"$message"* ]] || [ "$(printf '%s' "$err" | wc -l)" -gt 0 ]; then
    fail "$name: status $status, wanted $want with \"$message\"; said: $err"
  else
    passed=$((passed + 1))
  fi
}
run_case "accents, keys and nested texts" 0 "" '{"Fran\u00e7ais": {"a": ["\u00bfD\u00f3nde?", "Gr\u00fc\u00dfe\u2026"]}}'
run_case "a character the font lacks" 1 'strings/t.json:$.a[1]: DejaVuSans.ttf has no glyph for U+6F22 in "ok 漢"' '{"a": ["fine", "ok 漢"]}'
run_case "a text of two lines the font cannot draw, said in one" 1 'in "line\n漢"' '{"a": "line\n漢"}'
run_case "a font that is not there" 1 "font_subset.py: pyftsubset /nonexistent.ttf failed: FileNotFoundError: " '{"a": "x"}' /nonexistent.ttf
run_case "damaged JSON" 1 "strings/t.json: not readable JSON" '{"a": '
run_case "no texts at all" 1 "no texts in" '[1, 2]'

# The subset of the first case holds exactly printable ASCII and the texts' other characters.
rm -rf "$work/content" "$work/out"
mkdir -p "$work/content/strings"
printf '%s' '{"Fran\u00e7ais": "\u00bfD\u00f3nde? \u2026\n"}' > "$work/content/strings/t.json"
"$python" "$root/web/font_subset.py" --content "$work/content" --out "$work/out" "$font" > /dev/null 2>&1
held=$("$python" -c 'import sys; from fontTools.ttLib import TTFont; print(" ".join("%04X" % c for c in sorted(TTFont(sys.argv[1]).getBestCmap())))' "$work/out/DejaVuSans.ttf" 2>&1)
want=$("$python" -c 'print(" ".join("%04X" % c for c in sorted(set(range(0x20, 0x7F)) | {0xE7, 0xBF, 0xF3, 0x2026})))')
if [ "$held" = "$want" ]; then passed=$((passed + 1)); else fail "the subset holds $held, wanted $want"; fi

echo "font_subset_test: $passed passed, $failed failed"
[ "$failed" = 0 ]
