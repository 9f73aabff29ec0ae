#!/usr/bin/python3
"""Packs a folder of PNG frames into one sprite sheet: NAME.png plus NAME.plist in the property-list
format that common texture packers export (format 2: a "frames" dict whose entries carry "frame"
"{{x,y},{w,h}}", "offset", "rotated" false, "sourceColorRect", "sourceSize"; "metadata" with
"format", "textureFileName", "realTextureFileName" and "size").

Frames keep their full size (no trimming, offset {0,0}) so animations never jitter, are never
rotated, and sit 2 px apart so filtering does not bleed between neighbours. Frame names are the
file names ("item_star_1.png"), so they must be unique across all sheets the game loads.

Usage: pack_sheet.py FRAMES_DIR OUT_DIR NAME [--max-width 1024]"""
import os
import plistlib
import sys

from PIL import Image

PAD = 2


def pack(sizes, max_width):
    """Shelf packing, tallest first. Returns positions by name and the sheet size."""
    order = sorted(sizes, key=lambda n: (-sizes[n][1], -sizes[n][0], n))
    x = y = shelf_h = 0
    width = 0
    pos = {}
    for n in order:
        w, h = sizes[n]
        if w + 2 * PAD > max_width:
            raise ValueError("frame %s is wider than the sheet (%d px)" % (n, max_width))
        if x + w + PAD > max_width:
            y += shelf_h + PAD
            x = shelf_h = 0
        if x == 0:
            x = PAD
            if y == 0:
                y = PAD
        pos[n] = (x, y)
        x += w + PAD
        width = max(width, x)
        shelf_h = max(shelf_h, h)
    return pos, (width, y + shelf_h + PAD)


def main(argv):
    args = [a for a in argv if not a.startswith("--")]
    max_width = 1024
    if "--max-width" in argv:
        max_width = int(argv[argv.index("--max-width") + 1])
        args.remove(str(max_width))
    if len(args) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    src, out_dir, name = args
    files = sorted(f for f in os.listdir(src) if f.endswith(".png"))
    if not files:
        print("pack_sheet: no frames in %s" % src, file=sys.stderr)
        return 1
    images = {}
    for f in files:
        try:
            images[f] = Image.open(os.path.join(src, f)).convert("RGBA")
        except OSError as e:
            print("pack_sheet: cannot read %s: %s" % (f, e), file=sys.stderr)
            return 1
    try:
        pos, size = pack({f: im.size for f, im in images.items()}, max_width)
    except ValueError as e:
        print("pack_sheet: %s" % e, file=sys.stderr)
        return 1
    sheet = Image.new("RGBA", size, (0, 0, 0, 0))
    frames = {}
    for f, im in images.items():
        x, y = pos[f]
        sheet.paste(im, (x, y))
        w, h = im.size
        frames[f] = {
            "frame": "{{%d,%d},{%d,%d}}" % (x, y, w, h),
            "offset": "{0,0}",
            "rotated": False,
            "sourceColorRect": "{{0,0},{%d,%d}}" % (w, h),
            "sourceSize": "{%d,%d}" % (w, h),
        }
    tex = name + ".png"
    doc = {"frames": frames,
           "metadata": {"format": 2, "textureFileName": tex, "realTextureFileName": tex,
                        "size": "{%d,%d}" % size}}
    os.makedirs(out_dir, exist_ok=True)
    sheet.save(os.path.join(out_dir, tex), optimize=True)
    with open(os.path.join(out_dir, name + ".plist"), "wb") as fp:
        plistlib.dump(doc, fp, sort_keys=True)
    print("pack_sheet: %s: %d frames, %dx%d" % (name, len(frames), size[0], size[1]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
