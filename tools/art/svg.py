"""SVG building helpers and the shared palette, so every picture keeps the same look."""
import math
import os

# Palette: deep indigo outlines, bright candy colours, soft white highlights.
INK = "#2b2150"  # outline colour, soft (never pure black)
INK_SOFT = "#463a7a"
WHITE = "#fffaf2"
SPACE_DARK = "#140f33"
SPACE = "#241b5c"
SPACE_LIGHT = "#3a2f86"
YELLOW = "#ffd84a"
ORANGE = "#ff9f2e"
RED = "#ff5d6c"
PINK = "#ff7eb6"
PURPLE = "#a77bff"
BLUE = "#4fa8ff"
CYAN = "#5ee6f0"
GREEN = "#7ddc6a"
LIME = "#c6f06a"
GREY = "#b9c2dd"
GLASS = "#bff4ff"

OUTLINE_W = 2.5


def shade(hex_colour, f):
    """Darkens (f < 1) or lightens (f > 1, towards white) a colour."""
    h = hex_colour.lstrip("#")
    r, g, b = (int(h[i:i + 2], 16) for i in (0, 2, 4))
    if f <= 1:
        r, g, b = (int(c * f) for c in (r, g, b))
    else:
        t = min(1.0, f - 1.0)
        r, g, b = (int(c + (255 - c) * t) for c in (r, g, b))
    return "#%02x%02x%02x" % (r, g, b)


def ol(w=OUTLINE_W, colour=INK):
    """Stroke attributes of the soft outline."""
    return 'stroke="%s" stroke-width="%.2f" stroke-linejoin="round" stroke-linecap="round"' % (colour, w)


def doc(w, h, body, defs="", scale=1.0):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '<defs>%s</defs>\n%s\n</svg>\n' % (round(w * scale), round(h * scale), w, h, defs, body))


def glow_filter(fid, blur):
    return ('<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
            '<feGaussianBlur stdDeviation="%.2f"/></filter>' % (fid, blur))


def radial(gid, stops, cx="50%", cy="50%", r="50%", fx=None, fy=None):
    f = ' fx="%s" fy="%s"' % (fx, fy) if fx is not None else ""
    s = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (o, c, a) for o, c, a in stops)
    return '<radialGradient id="%s" cx="%s" cy="%s" r="%s"%s>%s</radialGradient>' % (gid, cx, cy, r, f, s)


def linear(gid, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (o, c, a) for o, c, a in stops)
    return ('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>'
            % (gid, x1, y1, x2, y2, s))


def star_path(cx, cy, r_out, r_in, points=5, rot=-90.0):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / points)
        pts.append("%.2f,%.2f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return "M" + " L".join(pts) + " Z"


def rounded_star(cx, cy, r_out, r_in, fill, w=OUTLINE_W, points=5, rot=-90.0):
    return '<path d="%s" fill="%s" %s/>' % (star_path(cx, cy, r_out, r_in, points, rot), fill, ol(w))


def sparkle(cx, cy, r, fill=WHITE, op=1.0):
    """A four-point twinkle."""
    k = r * 0.22
    d = ("M%.2f,%.2f Q%.2f,%.2f %.2f,%.2f Q%.2f,%.2f %.2f,%.2f Q%.2f,%.2f %.2f,%.2f Q%.2f,%.2f %.2f,%.2f Z"
         % (cx, cy - r, cx + k, cy - k, cx + r, cy, cx + k, cy + k, cx, cy + r, cx - k, cy + k, cx - r, cy,
            cx - k, cy - k, cx, cy - r))
    return '<path d="%s" fill="%s" opacity="%.2f"/>' % (d, fill, op)


class Writer:
    """Collects SVG sources under assets-src/art and remembers what it wrote."""

    def __init__(self, root):
        self.root = root
        self.written = []

    def save(self, rel, w, h, body, defs="", scale=1.0):
        path = os.path.join(self.root, rel + ".svg")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        text = doc(w, h, body, defs, scale)
        old = None
        if os.path.exists(path):
            with open(path) as f:
                old = f.read()
        if old != text:
            with open(path, "w") as f:
                f.write(text)
        self.written.append(rel)
