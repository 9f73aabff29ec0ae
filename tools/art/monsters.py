"""Thirteen goofy space monsters: two move frames and one hurt frame each (100 x 100, bottom centre
at x 50, y 96, drawn at 0.52 by the models like the dogs)."""
import math

from .svg import (INK, WHITE, YELLOW, ORANGE, RED, PINK, PURPLE, BLUE, CYAN, GREEN, LIME, GREY, GLASS,
                  ol, shade, star_path, sparkle)


def eyes(x, y, r, f, look=1.5, angry=False, hurt=False, gap=None):
    """Two big googly eyes (or one when gap is 0)."""
    out = []
    xs = [x] if gap == 0 else [x - (gap or r * 1.1), x + (gap or r * 1.1)]
    for i, cx in enumerate(xs):
        if hurt:
            out.append('<path d="M%.1f,%.1f l%.1f,%.1f M%.1f,%.1f l%.1f,%.1f" %s/>'
                       % (cx - r * 0.6, y - r * 0.6, r * 1.2, r * 1.2, cx + r * 0.6, y - r * 0.6, -r * 1.2, r * 1.2, ol(2.5)))
            continue
        out.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" %s/>' % (cx, y, r, WHITE, ol(2)))
        out.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>' % (cx + look, y + (f % 2) * 0.8, r * 0.48, INK))
        out.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>' % (cx + look + r * 0.2, y - r * 0.2, r * 0.16, WHITE))
        if angry:
            s = -1 if i == 0 else 1
            out.append('<path d="M%.1f,%.1f L%.1f,%.1f" %s/>' % (cx - r, y - r - 2 - s * 2, cx + r, y - r - 2 + s * 2, ol(3)))
    return "".join(out)


def mouth(x, y, w, kind="smile"):
    if kind == "smile":
        return '<path d="M%.1f,%.1f q%.1f,%.1f %.1f,0" fill="none" %s/>' % (x - w / 2, y, w / 2, w * 0.5, w, ol(2.2))
    if kind == "teeth":
        return ('<path d="M%.1f,%.1f q%.1f,%.1f %.1f,0 Z" fill="#8a2f52" %s/>'
                '<path d="M%.1f,%.1f l3,4 l3,-4 M%.1f,%.1f l3,4 l3,-4" fill="%s" %s/>'
                % (x - w / 2, y, w / 2, w * 0.7, w, ol(2), x - w / 2 + 2, y + 0.5, x + w / 2 - 8, y + 0.5, WHITE, ol(1.2)))
    if kind == "o":
        return '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="#8a2f52" %s/>' % (x, y, w * 0.3, w * 0.38, ol(2))
    if kind == "tongue":
        return ('<path d="M%.1f,%.1f q%.1f,%.1f %.1f,0" fill="none" %s/>'
                '<path d="M%.1f,%.1f q3,8 6,0" fill="%s" %s/>' % (x - w / 2, y, w / 2, w * 0.5, w, ol(2.2), x + 1, y + w * 0.22, PINK, ol(1.6)))
    return '<path d="M%.1f,%.1f q%.1f,-%.1f %.1f,0" fill="none" %s/>' % (x - w / 2, y + 3, w / 2, w * 0.4, w, ol(2.2))


def ghost(f, hurt, col, angry=False):
    bob = [0, -3][f]
    w = [0, 3][f]
    body = ("M20,%d Q20,22 50,20 Q80,22 80,%d L80,86 Q74,%d 67,86 Q59,%d 50,86 Q41,%d 33,86 Q26,%d 20,86 Z"
            % (58, 58, 78 + w, 94 - w, 78 + w, 94 - w))
    out = ['<g transform="translate(0 %d)">' % bob,
           '<ellipse cx="50" cy="96" rx="22" ry="3" fill="%s" opacity="0.25" transform="translate(0 %d)"/>' % (INK, -bob),
           '<path d="%s" fill="%s" %s/>' % (body, col, ol(3)),
           '<path d="M28,44 Q30,30 44,27" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round" opacity="0.7"/>' % WHITE,
           '<ellipse cx="32" cy="62" rx="6" ry="4" fill="%s" opacity="0.5"/>' % PINK,
           '<ellipse cx="68" cy="62" rx="6" ry="4" fill="%s" opacity="0.5"/>' % PINK,
           eyes(50, 50, 8, f, angry=angry, hurt=hurt), mouth(50, 66, 14, "o" if hurt else ("teeth" if angry else "tongue")),
           '</g>']
    return "".join(out)


def robot(f, hurt, col):
    bob = [0, -1.5][f]
    out = ['<g transform="translate(0 %.1f)">' % bob,
           '<rect x="30" y="80" width="40" height="12" rx="6" fill="%s" %s/>' % (GREY, ol()),
           "".join('<circle cx="%d" cy="86" r="3.5" fill="%s" %s/>' % (x, shade(GREY, 0.7), ol(1.5)) for x in (38, 50, 62)),
           '<rect x="26" y="34" width="48" height="46" rx="12" fill="%s" %s/>' % (col, ol(3)),
           '<rect x="33" y="42" width="34" height="20" rx="9" fill="%s" %s/>' % ("#2b3a6e", ol(2)),
           eyes(50, 52, 6, f, hurt=hurt, gap=8).replace(WHITE, CYAN) if not hurt else eyes(50, 52, 6, f, hurt=True, gap=8),
           '<rect x="38" y="67" width="24" height="6" rx="3" fill="%s" %s/>' % (shade(col, 0.75), ol(1.5)),
           '<line x1="50" y1="34" x2="50" y2="%d" %s/>' % (20 + 2 * f, ol(3)),
           '<circle cx="50" cy="%d" r="5" fill="%s" %s/>' % (18 + 2 * f, RED if f == 0 else YELLOW, ol(2)),
           '<rect x="16" y="%d" width="10" height="20" rx="5" fill="%s" %s/>' % (46 + 3 * f, shade(col, 0.85), ol(2)),
           '<rect x="74" y="%d" width="10" height="20" rx="5" fill="%s" %s/>' % (49 - 3 * f, shade(col, 0.85), ol(2)),
           '</g>']
    return "".join(out)


def saucer(f, hurt, col):
    tilt = [-5, 5][f]
    out = ['<g transform="rotate(%d 50 64)">' % tilt,
           '<ellipse cx="50" cy="48" rx="17" ry="18" fill="%s" fill-opacity="0.35" %s/>' % (GLASS, ol(2.5)),
           '<circle cx="50" cy="50" r="11" fill="%s" %s/>' % (GREEN, ol(2)),
           eyes(50, 48, 3.5, f, hurt=hurt, gap=4.5),
           '<ellipse cx="50" cy="66" rx="38" ry="12" fill="%s" %s/>' % (col, ol(3)),
           '<ellipse cx="50" cy="62" rx="24" ry="5" fill="%s" opacity="0.8"/>' % shade(col, 1.3),
           "".join('<circle cx="%d" cy="69" r="3" fill="%s" %s/>' % (x, YELLOW if (x // 10 + f) % 2 else WHITE, ol(1.2))
                   for x in (26, 38, 50, 62, 74)),
           '<path d="M38,78 L32,%d M62,78 L68,%d" %s/>' % (90 + 2 * f, 90 - 2 * f, ol(3)),
           '</g>']
    return "".join(out)


def blob(f, hurt, col, spikes=False):
    sq = [1.0, 0.92][f]
    out = ['<g transform="translate(50 96) scale(%.2f %.2f) translate(-50 -96)">' % (2 - sq, sq)]
    if spikes:
        pts = []
        for i in range(16):
            a = math.pi * 2 * i / 16
            r = 40 if i % 2 == 0 else 30
            pts.append("%.1f,%.1f" % (50 + r * math.cos(a), 60 + r * 0.9 * math.sin(a)))
        out.append('<polygon points="%s" fill="%s" %s/>' % (" ".join(pts), shade(col, 0.85), ol(3)))
    out += ['<path d="M14,92 Q12,30 50,28 Q88,30 86,92 Z" fill="%s" %s/>' % (col, ol(3)),
            '<ellipse cx="36" cy="42" rx="8" ry="5" fill="%s" opacity="0.5"/>' % WHITE,
            '<circle cx="24" cy="76" r="4" fill="%s" opacity="0.6"/><circle cx="74" cy="80" r="3" fill="%s" opacity="0.6"/>'
            % (shade(col, 1.3), shade(col, 1.3)),
            eyes(50, 56, 9, f, hurt=hurt, gap=0), mouth(50, 74, 18, "o" if hurt else "teeth"), '</g>']
    return "".join(out)


def bat(f, hurt, col, up=False):
    wing = [-18, 14][f]
    out = []
    for s in (-1, 1):
        out.append('<path d="M50,56 Q%d,%d %d,%d Q%d,%d %d,%d Q%d,%d 50,66 Z" fill="%s" %s/>'
                   % (50 + s * 20, 40 + wing, 50 + s * 44, 44 + wing, 50 + s * 36, 58 + wing * 0.4,
                      50 + s * 30, 56 + wing * 0.3, 50 + s * 22, 66, shade(col, 0.8), ol(2.5)))
    out += ['<ellipse cx="50" cy="62" rx="18" ry="20" fill="%s" %s/>' % (col, ol(3)),
            '<path d="M38,46 L40,34 L46,43 Z M62,46 L60,34 L54,43 Z" fill="%s" %s/>' % (col, ol(2)),
            eyes(50, 58, 6, f, hurt=hurt, angry=not up, gap=7), mouth(50, 72, 10, "o" if hurt else "teeth")]
    if up:  # this one rockets upwards: a little flame under it
        out.append('<path d="M44,82 Q50,%d 56,82 Z" fill="%s" %s/>' % (96 + 4 * f, ORANGE, ol(2)))
        out.append('<path d="M47,82 Q50,%d 53,82 Z" fill="%s"/>' % (90 + 3 * f, YELLOW))
    return "".join(out)


def meteor(f, hurt, col):
    out = ['<path d="M52,34 Q72,%d 99,%d Q90,30 80,52 Z" fill="%s" opacity="0.85"/>' % (12 - 3 * f, 1 + 3 * f, ORANGE),
           '<path d="M60,38 Q76,%d 94,%d Q86,34 78,50 Z" fill="%s" opacity="0.95"/>' % (20 - 3 * f, 12 + 3 * f, YELLOW),
           '<path d="M20,60 Q18,36 42,30 Q66,26 76,48 Q84,72 62,86 Q38,96 24,80 Z" fill="%s" %s/>' % (col, ol(3)),
           '<circle cx="34" cy="48" r="6" fill="%s"/><circle cx="64" cy="76" r="5" fill="%s"/>' % (shade(col, 0.8), shade(col, 0.8)),
           eyes(50, 58, 7.5, f, hurt=hurt, angry=True, gap=9), mouth(50, 76, 14, "o" if hurt else "grr")]
    return "".join(out)


def tentacle(f, hurt, col):
    w = [4, -4][f]
    out = []
    for i, x in enumerate((30, 42, 58, 70)):
        ww = w if i % 2 == 0 else -w
        out.append('<path d="M%d,70 Q%d,84 %d,94" fill="none" stroke="%s" stroke-width="11" stroke-linecap="round"/>'
                   '<path d="M%d,70 Q%d,84 %d,94" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round"/>'
                   % (x, x + ww, x - ww, INK, x, x + ww, x - ww, shade(col, 0.85)))
    out += ['<ellipse cx="50" cy="52" rx="28" ry="26" fill="%s" %s/>' % (col, ol(3)),
            '<circle cx="30" cy="40" r="4" fill="%s"/><circle cx="70" cy="60" r="5" fill="%s"/>' % (shade(col, 1.3), shade(col, 1.3)),
            eyes(50, 46, 12, f, hurt=hurt, gap=0), mouth(50, 66, 12, "o" if hurt else "smile")]
    return "".join(out)


def jelly(f, hurt, col):
    bob = [0, -3][f]
    out = ['<g transform="translate(0 %d)">' % bob]
    for i, x in enumerate((34, 44, 56, 66)):
        k = (i % 2 * 2 - 1) * (4 if f else -4)
        out.append('<path d="M%d,58 q%d,10 0,18 q%d,8 0,16" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round" opacity="0.9"/>'
                   % (x, k, -k, shade(col, 0.8)))
    out += ['<path d="M18,60 Q18,22 50,22 Q82,22 82,60 Q66,54 50,60 Q34,54 18,60 Z" fill="%s" fill-opacity="0.9" %s/>' % (col, ol(3)),
            '<path d="M28,42 Q32,30 44,28" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round" opacity="0.8"/>' % WHITE,
            eyes(50, 44, 6, f, hurt=hurt, gap=9), mouth(50, 52, 8, "o" if hurt else "smile"), '</g>']
    return "".join(out)


def drone(f, hurt, col):
    out = ['<path d="M26,%d L74,%d" %s/>' % (24, 24, ol(4)),
           '<ellipse cx="50" cy="22" rx="%d" ry="4" fill="%s" %s/>' % ([26, 10][f], GREY, ol(2)),
           '<line x1="50" y1="24" x2="50" y2="34" %s/>' % ol(3),
           '<rect x="28" y="34" width="44" height="40" rx="10" fill="%s" %s/>' % (col, ol(3)),
           '<rect x="28" y="60" width="44" height="14" rx="7" fill="%s"/>' % shade(col, 0.85),
           eyes(50, 52, 7, f, hurt=hurt, gap=9), mouth(50, 64, 10, "o" if hurt else "smile"),
           '<path d="M36,74 L32,%d M64,74 L68,%d" %s/>' % (86, 86, ol(3)),
           '<path d="M28,88 L36,86 M72,88 L64,86" %s/>' % ol(3)]
    return "".join(out)


def chomper(f, hurt, col):
    o = [14, 4][f]
    out = ['<path d="M12,60 Q12,22 50,22 Q88,22 88,60 L52,60 Z" fill="%s" %s transform="rotate(%d 52 60)"/>' % (col, ol(3), -o),
           '<path d="M12,60 Q12,94 50,94 Q88,94 88,60 L52,60 Z" fill="%s" %s transform="rotate(%d 52 60)"/>' % (shade(col, 0.9), ol(3), o),
           '<g transform="rotate(%d 52 60)"><path d="M22,60 l6,-8 l6,8 l6,-8 l6,8 l6,-8 l6,8 l6,-8 l6,8" fill="%s" %s/></g>'
           % (-o, WHITE, ol(1.5)),
           '<g transform="rotate(%d 52 60)">%s</g>' % (-o, eyes(46, 38, 8, f, hurt=hurt, angry=True, gap=10)),
           '<path d="M18,50 Q10,46 6,36 M82,50 Q90,46 94,36" fill="none" %s/>' % ol(3)]
    return "".join(out)


def urchin(f, hurt, col):
    rot = [0, 12][f]
    pts = []
    for i in range(20):
        a = math.pi * 2 * i / 20
        r = 40 if i % 2 == 0 else 26
        pts.append("%.1f,%.1f" % (50 + r * math.cos(a), 56 + r * math.sin(a)))
    out = ['<polygon points="%s" fill="%s" %s transform="rotate(%d 50 56)"/>' % (" ".join(pts), shade(col, 0.85), ol(3), rot),
           '<circle cx="50" cy="56" r="26" fill="%s" %s/>' % (col, ol(3)),
           eyes(50, 52, 7, f, hurt=hurt, angry=True, gap=9), mouth(50, 66, 12, "o" if hurt else "grr")]
    return "".join(out)


MONSTERS = {
    1: ("ghost", lambda f, h: ghost(f, h, "#eae6ff")),
    2: ("robot", lambda f, h: robot(f, h, "#8fb8ff")),
    3: ("dropper", lambda f, h: blob(f, h, LIME)),
    4: ("flier", lambda f, h: bat(f, h, PURPLE)),
    5: ("angry ghost", lambda f, h: ghost(f, h, "#ffc2dc", angry=True)),
    6: ("saucer", lambda f, h: saucer(f, h, "#b9c2dd")),
    7: ("rocket flier", lambda f, h: bat(f, h, ORANGE, up=True)),
    8: ("meteor", lambda f, h: meteor(f, h, "#b08a78")),
    9: ("tentacle", lambda f, h: tentacle(f, h, GREEN)),
    10: ("urchin", lambda f, h: urchin(f, h, RED)),
    11: ("jelly", lambda f, h: jelly(f, h, CYAN)),
    12: ("drone", lambda f, h: drone(f, h, YELLOW)),
    13: ("chomper", lambda f, h: chomper(f, h, PINK)),
}


def build(out):
    for mid, (_, draw) in MONSTERS.items():
        for f in (0, 1):
            out.save("sheets/monster/monster%02d_%d" % (mid, f + 1), 100, 100, draw(f, False))
        out.save("sheets/monster/monster%02d_hurt" % mid, 100, 100, draw(0, True))
