#!/usr/bin/python3
"""Renders the web app's home-screen icons from the app icon's SVG source (tools/art/dogs.py,
written by gen_art.py to assets-src/art/gen/res/app_icon.svg) into platform/web/icons/:

  icon-192.png, icon-512.png   the round badge on a transparent square ("any" purpose)
  icon-maskable-512.png        the badge on a full-bleed square of its own dark edge colour, shrunk
                               so that it stays inside the middle 80 % a launcher may keep when it
                               cuts the icon to its own shape ("maskable" purpose)

Needs rsvg-convert (librsvg2-bin). Deterministic: a second run writes the same files.
Usage: gen_web_icons.py [SOURCE_SVG] [OUT_DIR]"""
import os
import re
import subprocess
import sys
import tempfile

BACKGROUND = "#1b1446"  # the badge's outer gradient stop
SAFE_SCALE = 0.8        # the maskable safe zone is a centred circle of 40 % of the size in radius


def inner(svg_text):
    """The drawing of an SVG document without its outer <svg> element."""
    m = re.search(r"<svg\b[^>]*>(.*)</svg>\s*$", svg_text, re.S)
    if not m:
        raise SystemExit("gen_web_icons: not an SVG document")
    return m.group(1)


def view_box(svg_text):
    m = re.search(r'viewBox="([\d.\s-]+)"', svg_text)
    if not m:
        raise SystemExit("gen_web_icons: the icon has no viewBox")
    x, y, w, h = (float(v) for v in m.group(1).split())
    return x, y, w, h


def render(svg_path, png_path, size):
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", png_path, svg_path], check=True)


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else "assets-src/art/gen/res/app_icon.svg"
    out = sys.argv[2] if len(sys.argv) > 2 else "platform/web/icons"
    text = open(src, encoding="utf-8").read()
    x, y, w, h = view_box(text)
    body = inner(text)
    cx, cy = x + w / 2, y + h / 2
    maskable = (
        '<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="%g %g %g %g">'
        '<rect x="%g" y="%g" width="%g" height="%g" fill="%s"/>'
        '<g transform="translate(%g %g) scale(%g) translate(%g %g)">%s</g></svg>\n'
        % (x, y, w, h, x, y, w, h, BACKGROUND, cx, cy, SAFE_SCALE, -cx, -cy, body))
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        masked = os.path.join(tmp, "maskable.svg")
        with open(masked, "w", encoding="utf-8") as f:
            f.write(maskable)
        for size in (192, 512):
            render(src, os.path.join(out, "icon-%d.png" % size), size)
        render(masked, os.path.join(out, "icon-maskable-512.png"), 512)
    print("gen_web_icons: 3 icons in %s" % out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
