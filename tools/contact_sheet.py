#!/usr/bin/python3
"""Renders a contact sheet of pictures for a quick visual review.
Usage: contact_sheet.py OUT.png [GLOB ...] [--cell N] [--cols N]
Default globs: every PNG under assets/res, assets/background and assets/spritesheet."""
import glob
import os
import sys

from PIL import Image, ImageDraw, ImageFont


def main(argv):
    cell, cols, globs, out = 128, 10, [], None
    it = iter(argv)
    for a in it:
        if a == "--cell":
            cell = int(next(it))
        elif a == "--cols":
            cols = int(next(it))
        elif out is None:
            out = a
        else:
            globs.append(a)
    if out is None:
        print(__doc__, file=sys.stderr)
        return 2
    if not globs:
        globs = ["assets/res/**/*.png", "assets/background/**/*.png", "assets/spritesheet/*.png"]
    files = sorted({f for g in globs for f in glob.glob(g, recursive=True)})
    if not files:
        print("contact_sheet: no pictures match", file=sys.stderr)
        return 1
    label_h = 12
    rows = (len(files) + cols - 1) // cols
    sheet = Image.new("RGBA", (cols * cell, rows * (cell + label_h)), (40, 34, 70, 255))
    draw = ImageDraw.Draw(sheet)
    try:
        font = ImageFont.truetype("/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf", 9)
    except OSError:
        font = ImageFont.load_default()
    for i, f in enumerate(files):
        x, y = (i % cols) * cell, (i // cols) * (cell + label_h)
        # checker so transparency and white art both show
        for cy in range(0, cell, 16):
            for cx in range(0, cell, 16):
                if (cx // 16 + cy // 16) % 2:
                    draw.rectangle([x + cx, y + cy, x + cx + 15, y + cy + 15], fill=(56, 48, 92, 255))
        try:
            im = Image.open(f).convert("RGBA")
        except OSError as e:
            draw.text((x + 2, y + 2), "bad: %s" % e, fill=(255, 80, 80, 255), font=font)
            continue
        w, h = im.size
        s = min(1.0, (cell - 4) / max(w, h))
        im = im.resize((max(1, int(w * s)), max(1, int(h * s))), Image.LANCZOS)
        sheet.alpha_composite(im, (x + (cell - im.width) // 2, y + (cell - im.height) // 2))
        name = os.path.basename(f)[:-4]
        draw.text((x + 2, y + cell), "%s %dx%d" % (name[:18], w, h), fill=(255, 255, 255, 255), font=font)
    sheet.save(out)
    print("contact_sheet: %d pictures -> %s" % (len(files), out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
