#!/usr/bin/python3
"""Writes the SVG sources of the game's pictures under assets-src/art/ from the parametric
designs in tools/art/. Hand-made SVGs may sit beside them in assets-src/art/manual/ (same folder
rules); this tool never touches those. Usage: gen_art.py [ROOT] (default: assets-src/art)."""
import os
import sys

sys.dont_write_bytecode = True  # keep tools/ free of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from art import backgrounds, dogs, items, monsters, ui  # noqa: E402
from art.svg import Writer  # noqa: E402


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "assets-src/art/gen"
    out = Writer(root)
    for mod in (backgrounds, ui, items, dogs, monsters):
        mod.build(out)
    # drop generated sources that no design writes any more
    keep = {os.path.normpath(os.path.join(root, r + ".svg")) for r in out.written}
    for d, _, files in os.walk(root):
        for f in files:
            p = os.path.normpath(os.path.join(d, f))
            if f.endswith(".svg") and p not in keep:
                os.remove(p)
    print("gen_art: %d SVG sources" % len(out.written))
    return 0


if __name__ == "__main__":
    sys.exit(main())
