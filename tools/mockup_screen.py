#!/usr/bin/python3
"""Composes a fake in-run screenshot (320 x 568) from the shipped pictures to judge scale, palette and
contrast together: planet background, star layers, the four dashed lines, a dog, monsters, items,
and the heads-up display. Usage: mockup_screen.py OUT.png [PLANET] [DOG]"""
import os
import plistlib
import re
import sys

from PIL import Image

A = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
W, H = 320, 568


def img(rel):
    return Image.open(os.path.join(A, rel)).convert("RGBA")


def frame(sheet, name):
    with open(os.path.join(A, "spritesheet", sheet + ".plist"), "rb") as f:
        doc = plistlib.load(f)
    x, y, w, h = map(int, re.findall(r"\d+", doc["frames"][name]["frame"]))
    return img("spritesheet/" + sheet + ".png").crop((x, y, x + w, y + h))


def put(canvas, im, x, y, scale=1.0, anchor=(0.5, 0.5), flip=False):
    """Places im with its anchor at design point (x, y), y measured upward from the bottom."""
    if scale != 1.0:
        im = im.resize((max(1, round(im.width * scale)), max(1, round(im.height * scale))), Image.LANCZOS)
    if flip:
        im = im.transpose(Image.FLIP_LEFT_RIGHT)
    px = round(x - im.width * anchor[0])
    py = round(H - y - im.height * (1 - anchor[1]))
    canvas.alpha_composite(im, (px, py)) if px >= 0 and py >= 0 else canvas.paste(im, (px, py), im)


def main(argv):
    out = argv[0] if argv else "/tmp/mockup.png"
    planet = int(argv[1]) if len(argv) > 1 else 1
    dog = int(argv[2]) if len(argv) > 2 else 1
    c = Image.new("RGBA", (W, H), (0, 0, 0, 255))
    bg = img("background/lowres/BGPlanet%02d_1.png" % planet)
    c.alpha_composite(bg, (0, H - bg.height) if bg.height <= H else (0, 0), (0, bg.height - H, W, bg.height))
    for k, s in ((1, 0.5), (2, 0.52), (3, 0.55)):
        st = img("res/scene_bg_star%d.png" % k)
        if k == 2:  # the game tints this layer yellow
            r, g, b, a = st.split()
            st = Image.merge("RGBA", (r, g, b.point(lambda v: v * 0.35), a))
        put(c, st, W / 2, 0, s, (0.5, 0))
    line = img("res/general/route_line.png")
    for x in (25, 115, 205, 295):
        for y in range(0, H, 47):
            put(c, line, x, y, 0.25, (0.5, 0))
    # one slope drawn by the player, from line 1 to line 2
    seg = line.resize((12, 47), Image.LANCZOS)
    import math
    ang = math.degrees(math.atan2(60, 90))
    for i in range(3):
        piece = seg.rotate(90 - ang, expand=True, resample=Image.BICUBIC)
        put(c, piece, 115 + 90 * (i * 47 + 23) / 108, 250 + 60 * (i * 47 + 23) / 108, 1.0)
    put(c, frame("character%d" % dog, "char%d_climb_1.png" % dog), 115, 150, 0.52, (0.5, 0.04))
    put(c, frame("character%d" % dog, "char%d_walk_2.png" % dog), 205, 320, 0.52, (0.5, 0.04))
    for mid, x, y in ((1, 25, 380), (2, 295, 300), (4, 160, 440), (13, 205, 470)):
        put(c, frame("monster", "monster%02d_1.png" % mid), x, y, 0.52, (0.5, 0.04))
    for i in range(4):
        put(c, frame("item", "item_star_1.png"), 295, 150 + i * 36, 0.5)
    put(c, frame("item", "item_potion_1.png"), 25, 250, 0.5)
    put(c, frame("item", "item_capsule_timestop_1.png"), 115, 400, 0.5)
    put(c, img("res/ui_caution.png"), 25, H - 60, 0.3)
    put(c, img("res/guiImage/panel_top.png"), W / 2, H, 1.0, (0.5, 1))
    put(c, img("res/guiImage/btn_pause.png"), 292, H - 32, 0.75)
    put(c, img("res/guiImage/ui_meters_1.png"), 34, H - 32, 0.8)
    put(c, img("res/guiImage/icon_star.png"), 200, H - 32, 0.8)
    put(c, img("res/guiImage/bar_frame.png"), 150, 24, 1.0)
    put(c, img("res/guiImage/bar_fill.png").crop((0, 0, 140, 24)), 50, 24, 1.0, (0, 0.5))
    put(c, img("res/guiImage/icon_energy.png"), 40, 24, 1.0)
    put(c, img("res/guiImage/suit_skill_07.png"), 280, 44, 0.8)
    c.convert("RGB").save(out)
    print("mockup: " + out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
