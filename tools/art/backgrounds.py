"""Parallax pictures: the menu background, two layers per planet, three star fields, space objects."""
import math
import random

from .svg import (INK, WHITE, YELLOW, ORANGE, PINK, CYAN, PURPLE, BLUE, GREEN, RED, glow_filter,
                  linear, radial, shade, sparkle, ol, rounded_star)

W, H = 320, 720  # background pictures are 1x design size: the layer draws them unscaled

# Per planet: space base colour, nebula colours, planet body colours, and the name shown in menus.
PLANETS = {
    1: dict(name="Barkury", base="#2a1a5e", neb=["#ff7eb6", "#ffb14e"], body="#ff9a4d", band="#ff7a3d",
            rim="#ffd27a", detail="craters"),
    2: dict(name="Pupiter", base="#112a5c", neb=["#5ee6f0", "#7ddc6a"], body="#f3cf8e", band="#e09b5c",
            rim="#fff0c8", detail="bands"),
    3: dict(name="Saturpaw", base="#2b1650", neb=["#a77bff", "#ff7eb6"], body="#c9a6ff", band="#9f7af0",
            rim="#efe1ff", detail="rings"),
    4: dict(name="Nepfetch", base="#0d1f4a", neb=["#5ee6f0", "#4fa8ff"], body="#62c6ee", band="#3fa6e0",
            rim="#e2fbff", detail="ice"),
}
MAIN = dict(base="#201653", neb=["#ff7eb6", "#5ee6f0", "#a77bff"])


def wrapped(y, h, draw):
    """Draws an element at y and, when it crosses an edge, again one tile away so the tile repeats."""
    out = [draw(y)]
    out.append(draw(y - h))
    out.append(draw(y + h))
    return "".join(out)


def nebula_tile(seed, base, neb, w=W, h=H, dots=70):
    rng = random.Random(seed)
    defs = glow_filter("blur", 28)
    body = ['<rect width="%d" height="%d" fill="%s"/>' % (w, h, base)]
    g = ['<g filter="url(#blur)">']
    for i in range(7):
        cx, cy = rng.uniform(0, w), rng.uniform(0, h)
        rx, ry = rng.uniform(60, 140), rng.uniform(50, 120)
        col = neb[i % len(neb)]
        op = rng.uniform(0.10, 0.22)
        g.append(wrapped(cy, h, lambda yy, cx=cx, rx=rx, ry=ry, col=col, op=op:
                         '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" opacity="%.2f"/>'
                         % (cx, yy, rx, ry, col, op)))
    g.append("</g>")
    body += g
    for i in range(dots):
        x, y = rng.uniform(0, w), rng.uniform(0, h)
        r = rng.choice([0.6, 0.8, 1.0, 1.2])
        op = rng.uniform(0.3, 0.8)
        body.append(wrapped(y, h, lambda yy, x=x, r=r, op=op:
                            '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" opacity="%.2f"/>' % (x, yy, r, WHITE, op)))
    return defs, "".join(body)


def planet_surface(pid, p):
    """First layer of a planet: its surface curving across the bottom, fading into its space."""
    defs, tile = nebula_tile(200 + pid, p["base"], p["neb"])  # same tile as layer 2: no seam
    defs += radial("atmo", [("0.80", p["rim"], 0.0), ("0.93", p["rim"], 0.55), ("1", p["rim"], 0.0)])
    defs += radial("shadeP", [("0", shade(p["body"], 1.15), 1), ("0.75", p["body"], 1),
                              ("1", shade(p["body"], 0.8), 1)], cx="40%", cy="20%", r="70%")
    defs += '<clipPath id="pc"><circle cx="160" cy="1060" r="560"/></clipPath>'
    cx, cy, r = 160, 1060, 560  # a big planet: only its top cap shows
    b = [tile]
    b.append('<circle cx="%d" cy="%d" r="%d" fill="url(#atmo)"/>' % (cx, cy, r * 1.08))
    b.append('<circle cx="%d" cy="%d" r="%d" fill="url(#shadeP)" %s/>' % (cx, cy, r, ol(4, shade(p["band"], 0.7))))
    rng = random.Random(pid)
    g = ['<g clip-path="url(#pc)">']
    if p["detail"] == "craters":
        for i in range(9):
            x, y = rng.uniform(10, 310), rng.uniform(540, 715)
            rr = rng.uniform(8, 22)
            g.append('<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" %s/>'
                     % (x, y, rr, rr * 0.55, p["band"], ol(2, shade(p["band"], 0.75))))
            g.append('<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" opacity="0.6"/>'
                     % (x - rr * 0.15, y - rr * 0.15, rr * 0.6, rr * 0.25, p["rim"]))
    elif p["detail"] == "bands":
        for i, y in enumerate([560, 600, 640, 690]):
            g.append('<path d="M-20,%d Q160,%d 340,%d L340,%d Q160,%d -20,%d Z" fill="%s" opacity="0.8"/>'
                     % (y, y - 40, y, y + 16, y - 24, y + 16, p["band"] if i % 2 == 0 else shade(p["band"], 1.3)))
        g.append('<ellipse cx="230" cy="640" rx="34" ry="14" fill="%s" %s/>' % (RED, ol(2, shade(RED, 0.6))))
    elif p["detail"] == "rings":
        for i in range(6):
            x, y = rng.uniform(20, 300), rng.uniform(560, 710)
            g.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" opacity="0.7"/>' % (x, y, rng.uniform(6, 14), p["band"]))
    else:  # ice crystals
        for i in range(8):
            x, y = rng.uniform(15, 305), rng.uniform(560, 715)
            s = rng.uniform(8, 16)
            g.append('<path d="M%.1f,%.1f l%.1f,%.1f l%.1f,%.1f l%.1f,%.1f Z" fill="%s" %s opacity="0.9"/>'
                     % (x, y - s * 1.6, s * 0.7, s * 1.6, -s * 0.7, s * 0.6, -s * 0.7, -s * 0.6, WHITE,
                        ol(1.5, p["band"])))
    g.append("</g>")
    b += g
    if p["detail"] == "rings":
        b.append('<ellipse cx="160" cy="560" rx="260" ry="26" fill="none" stroke="%s" stroke-width="10" opacity="0.8"/>'
                 % p["rim"])
        b.append('<ellipse cx="160" cy="560" rx="240" ry="20" fill="none" stroke="%s" stroke-width="5" opacity="0.7"/>'
                 % p["band"])
    # a little launch pad with a flag where every run starts
    b.append('<rect x="136" y="494" width="48" height="9" rx="4" fill="%s" %s/>' % ("#d9defa", ol(2)))
    b.append('<line x1="180" y1="494" x2="180" y2="466" %s/>' % ol(2.5))
    b.append('<path d="M180,466 L198,471 L180,477 Z" fill="%s" %s/>' % (PINK, ol(2)))
    return defs, "".join(b)


def star_field(seed, kind, w=640, h=960):
    """Transparent star layers, drawn at about half size by the parallax layer."""
    rng = random.Random(seed)
    b = []
    if kind == 1:  # many small faint dots
        for i in range(150):
            b.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" opacity="%.2f"/>'
                     % (rng.uniform(0, w), rng.uniform(0, h), rng.uniform(1.2, 2.6), WHITE, rng.uniform(0.35, 0.85)))
    elif kind == 2:  # medium round stars with a halo (tinted yellow in game)
        defs = radial("halo", [("0", WHITE, 0.9), ("0.35", WHITE, 0.35), ("1", WHITE, 0)])
        for i in range(22):
            x, y, r = rng.uniform(10, w - 10), rng.uniform(10, h - 10), rng.uniform(2.5, 4.5)
            b.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="url(#halo)"/>' % (x, y, r * 3.2))
            b.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>' % (x, y, r, WHITE))
        return defs, "".join(b)
    else:  # a few big twinkles
        defs = radial("halo", [("0", WHITE, 0.7), ("0.3", WHITE, 0.25), ("1", WHITE, 0)])
        for i in range(9):
            x, y, r = rng.uniform(30, w - 30), rng.uniform(30, h - 30), rng.uniform(11, 20)
            b.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="url(#halo)"/>' % (x, y, r * 1.6))
            b.append(sparkle(x, y, r))
        return defs, "".join(b)
    return "", "".join(b)


def space_objects(out):
    """Pictures for the space-object scene layers: small planets, moons, asteroids, comet, satellite."""
    objs = {
        "space/planet_small_orange": (ORANGE, "craters"),
        "space/planet_small_pink": (PINK, "bands"),
        "space/planet_small_cyan": (CYAN, "ring"),
        "space/planet_small_green": (GREEN, "craters"),
        "space/planet_small_purple": (PURPLE, "ring"),
        "space/moon": ("#dfe3f5", "craters"),
    }
    for name, (col, kind) in objs.items():
        s = 96
        defs = radial("g", [("0", shade(col, 1.3), 1), ("0.7", col, 1), ("1", shade(col, 0.75), 1)],
                      cx="35%", cy="30%", r="75%")
        b = []
        r = 30 if kind == "ring" else 36
        if kind == "ring":
            b.append('<path d="M8,54 A40,11 0 0 0 88,54" fill="none" stroke="%s" stroke-width="5" opacity="0.9"/>'
                     % shade(col, 1.4))
        b.append('<circle cx="48" cy="48" r="%d" fill="url(#g)" %s/>' % (r, ol(3)))
        if kind == "craters":
            for (x, y, rr) in [(36, 38, 7), (58, 56, 9), (58, 32, 4), (38, 62, 4)]:
                b.append('<circle cx="%d" cy="%d" r="%d" fill="%s" opacity="0.8"/>' % (x, y, rr, shade(col, 0.85)))
        elif kind == "bands":
            b.append('<path d="M14,42 Q48,34 82,42" fill="none" stroke="%s" stroke-width="6" opacity="0.7"/>' % shade(col, 0.8))
            b.append('<path d="M16,60 Q48,52 80,60" fill="none" stroke="%s" stroke-width="5" opacity="0.7"/>' % shade(col, 1.3))
        if kind == "ring":
            b.append('<path d="M8,54 A40,11 0 0 0 88,54" fill="none" %s stroke-width="5" stroke="%s"/>'
                     % ("", shade(col, 1.4)))
        b.append('<ellipse cx="36" cy="32" rx="9" ry="5" fill="%s" opacity="0.6"/>' % WHITE)
        out.save("res/" + name, s, s, "".join(b), defs)
    for i in range(3):
        rng = random.Random(40 + i)
        pts = []
        for k in range(9):
            a = k * 2 * math.pi / 9
            rr = rng.uniform(18, 26)
            pts.append("%.1f,%.1f" % (32 + rr * math.cos(a), 32 + rr * math.sin(a)))
        b = '<polygon points="%s" fill="%s" %s/>' % (" ".join(pts), "#a99bc9", ol(2.5))
        b += '<circle cx="26" cy="28" r="5" fill="#8a7cb0"/><circle cx="40" cy="40" r="3.5" fill="#8a7cb0"/>'
        out.save("res/space/asteroid_%d" % (i + 1), 64, 64, b)
    defs = linear("tail", [("0", CYAN, 0), ("1", WHITE, 0.9)], 0, 0, 1, 0)
    b = ('<path d="M4,40 Q60,26 100,22 Q104,32 100,42 Q60,44 4,40 Z" fill="url(#tail)"/>'
         '<circle cx="104" cy="32" r="12" fill="%s" %s/>' % (WHITE, ol(2.5)))
    out.save("res/space/comet", 128, 64, b, defs)
    b = ('<rect x="10" y="26" width="26" height="14" fill="%s" %s/><rect x="60" y="26" width="26" height="14" fill="%s" %s/>'
         '<rect x="38" y="20" width="20" height="26" rx="4" fill="#e6e9ff" %s/>'
         '<line x1="48" y1="20" x2="48" y2="8" %s/><circle cx="48" cy="7" r="3" fill="%s" %s/>'
         % (BLUE, ol(2), BLUE, ol(2), ol(2.5), ol(2), RED, ol(1.5)))
    out.save("res/space/satellite", 96, 56, b)
    defs = radial("gx", [("0", WHITE, 1), ("0.3", PINK, 0.6), ("1", PURPLE, 0)])
    b = '<ellipse cx="64" cy="40" rx="60" ry="26" fill="url(#gx)" transform="rotate(-15 64 40)"/>'
    out.save("res/space/galaxy", 128, 80, b, defs)


def build(out):
    d, b = nebula_tile(7, MAIN["base"], MAIN["neb"])
    out.save("background/lowres/BGMain", W, H, b, d)
    for pid, p in PLANETS.items():
        d, b = planet_surface(pid, p)
        out.save("background/lowres/BGPlanet%02d_1" % pid, W, H, b, d)
        d, b = nebula_tile(200 + pid, p["base"], p["neb"])
        out.save("background/lowres/BGPlanet%02d_2" % pid, W, H, b, d)
    for k in (1, 2, 3):
        d, b = star_field(300 + k, k)
        out.save("res/scene_bg_star%d" % k, 640, 960, b, d)
    space_objects(out)
