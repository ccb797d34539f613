#!/usr/bin/env python3
"""Subsets of fonts for the web page: every character of every text in the content (all JSON
strings of every file, so every language's texts, names and keys) plus printable ASCII (the
numbers and the texts the code puts together). Then reads each subset back and refuses, naming
the file and the text, any text with a character the subset does not hold (a font without it).

    font_subset.py --content DIR --out DIR FONT.ttf...
"""
import argparse
import json
import pathlib
import subprocess
import sys

from fontTools.ttLib import TTFont


def texts(value, where):
    """(text, where) for every string in a JSON value, keys included."""
    if isinstance(value, str):
        yield value, where
    elif isinstance(value, dict):
        for k, v in value.items():
            yield k, where
            yield from texts(v, f"{where}.{k}")
    elif isinstance(value, list):
        for i, v in enumerate(value):
            yield from texts(v, f"{where}[{i}]")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--content", required=True, type=pathlib.Path)
    ap.add_argument("--out", required=True, type=pathlib.Path)
    ap.add_argument("fonts", nargs="+", type=pathlib.Path)
    a = ap.parse_args()

    found = []
    for f in sorted(a.content.rglob("*.json")):
        try:
            doc = json.loads(f.read_text(encoding="utf-8"))
        except (OSError, UnicodeDecodeError, json.JSONDecodeError) as e:
            sys.exit(f"font_subset.py: {f}: not readable JSON ({e})")
        found.extend((t, f"{f.relative_to(a.content)}:{w}") for t, w in texts(doc, "$"))
    if not found:
        sys.exit(f"font_subset.py: no texts in {a.content}")
    # Control characters (a newline in a text) are laid out, not drawn.
    wanted = set(range(0x20, 0x7F)) | {ord(c) for t, _ in found for c in t if ord(c) >= 0x20}

    a.out.mkdir(parents=True, exist_ok=True)
    unicodes = ",".join(f"U+{c:04X}" for c in sorted(wanted))
    for font in a.fonts:
        out = a.out / font.name
        # pyftsubset, run by this python (its fontTools); the hinting kept, so the page's
        # letters are rasterized as the desktop's.
        r = subprocess.run([sys.executable, "-m", "fontTools.subset", str(font), f"--unicodes={unicodes}",
                            f"--output-file={out}", "--layout-features=*"],
                           capture_output=True, text=True)
        if r.returncode != 0:
            last = (r.stderr.strip().splitlines() or ["no message"])[-1]
            sys.exit(f"font_subset.py: pyftsubset {font} failed: {last}")
        held = set(TTFont(out).getBestCmap())
        for text, where in found:
            missing = sorted({c for c in text if ord(c) >= 0x20 and ord(c) not in held})
            if missing:
                out.unlink()
                names = " ".join(f"U+{ord(c):04X}" for c in missing)
                # The text as JSON writes it, so that one with a line break stays on the one line.
                shown = json.dumps(text, ensure_ascii=False)
                sys.exit(f"font_subset.py: {where}: {font.name} has no glyph for {names} in {shown}")
        print(f"font_subset.py: {out} ({len(held)} characters, {out.stat().st_size} bytes)")


if __name__ == "__main__":
    main()
