#!/usr/bin/python3
"""Re-saves PNG files with maximum lossless compression (deterministic). Usage: optimize_png.py DIR..."""
import os
import sys

from PIL import Image


def main(dirs):
    before = after = 0
    for top in dirs:
        for d, _, files in os.walk(top):
            for f in sorted(files):
                if not f.endswith(".png"):
                    continue
                p = os.path.join(d, f)
                before += os.path.getsize(p)
                im = Image.open(p)
                im.load()
                im.save(p, optimize=True)
                after += os.path.getsize(p)
    print("optimize_png: %d KB -> %d KB" % (before // 1024, after // 1024))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
