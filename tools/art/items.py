"""Collectables, capsules, missiles, status art and small effect frames.

Most frames go to the "item" sprite sheet (assets/spritesheet/item.{plist,png}); pictures the game
opens by file name are written to assets/res/ as well."""
from .svg import (INK, WHITE, YELLOW, ORANGE, RED, PINK, PURPLE, BLUE, CYAN, GREEN, LIME, GREY, GLASS,
                  ol, shade, star_path, sparkle, radial, glow_filter)

# capsule kind -> (shell colour, icon drawer name)
CAPSULES = {
    "invulnerable": PINK, "timestop": BLUE, "slow": GREEN, "missile": ORANGE, "shield": CYAN, "magnet": PURPLE,
}


def icon(kind, cx, cy, s):
    """The symbol of an item effect, centred at (cx, cy), about 2*s wide."""
    k = s / 20.0
    if kind == "invulnerable":  # a paw inside a star burst
        return ('<path d="%s" fill="%s" %s/>' % (star_path(cx, cy, s, s * 0.55, 8), YELLOW, ol(2 * k))
                + paw(cx, cy + s * 0.08, s * 0.55, PINK))
    if kind == "timestop":  # a clock
        return ('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" %s/>' % (cx, cy, s * 0.9, WHITE, ol(2.2 * k))
                + '<path d="M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f" fill="none" %s/>'
                % (cx, cy - s * 0.6, cx, cy, cx + s * 0.45, cy + s * 0.2, ol(2.6 * k))
                + '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s" %s/>'
                % (cx - s * 0.25, cy - s * 1.2, s * 0.5, s * 0.3, s * 0.1, RED, ol(1.6 * k)))
    if kind == "slow":  # a snail shell spiral
        return ('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" %s/>' % (cx, cy, s * 0.85, LIME, ol(2.2 * k))
                + '<path d="M%.1f,%.1f a%.1f,%.1f 0 1 1 %.1f,%.1f a%.1f,%.1f 0 1 1 %.1f,%.1f" fill="none" %s/>'
                % (cx, cy, s * 0.2, s * 0.2, s * 0.35, 0, s * 0.4, s * 0.4, -s * 0.75, 0, ol(2.2 * k)))
    if kind == "missile":
        return rocket(cx, cy, s * 1.1, RED)
    if kind == "shield":
        return ('<path d="M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,%.1f Z" '
                'fill="%s" %s/>' % (cx, cy - s, cx + s * 0.5, cy - s * 0.7, cx + s * 0.9, cy - s * 0.75,
                                    cx + s * 0.95, cy + s * 0.3, cx, cy + s, cx - s * 0.95, cy + s * 0.3,
                                    cx - s * 0.9, cy - s * 0.75, cx - s * 0.5, cy - s * 0.7, cx, cy - s, CYAN, ol(2.2 * k))
                + '<path d="%s" fill="%s"/>' % (star_path(cx, cy, s * 0.4, s * 0.18), WHITE))
    if kind == "magnet":
        w = s * 0.34
        return ('<path d="M%.1f,%.1f L%.1f,%.1f A%.1f,%.1f 0 0 0 %.1f,%.1f L%.1f,%.1f" fill="none" stroke="%s" '
                'stroke-width="%.1f" stroke-linecap="butt"/>'
                % (cx - s * 0.6, cy - s * 0.8, cx - s * 0.6, cy, s * 0.6, s * 0.6, cx + s * 0.6, cy, cx + s * 0.6,
                   cy - s * 0.8, INK, w * 1.9)
                + '<path d="M%.1f,%.1f L%.1f,%.1f A%.1f,%.1f 0 0 0 %.1f,%.1f L%.1f,%.1f" fill="none" stroke="%s" '
                'stroke-width="%.1f"/>' % (cx - s * 0.6, cy - s * 0.5, cx - s * 0.6, cy, s * 0.6, s * 0.6, cx + s * 0.6, cy,
                                          cx + s * 0.6, cy - s * 0.5, RED, w * 1.4)
                + '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s"/><rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s"/>'
                % (cx - s * 0.6 - w * 0.7, cy - s * 0.8, w * 1.4, s * 0.3, WHITE, cx + s * 0.6 - w * 0.7, cy - s * 0.8, w * 1.4, s * 0.3, WHITE))
    if kind == "energy":
        return bolt(cx, cy, s)
    if kind == "star":
        return '<path d="%s" fill="%s" %s/>' % (star_path(cx, cy, s, s * 0.5), YELLOW, ol(2.2 * k))
    return ""


def paw(cx, cy, s, col):
    out = '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" %s/>' % (cx, cy + s * 0.25, s * 0.5, s * 0.42, col, ol(s * 0.1))
    for dx, dy in ((-0.55, -0.3), (-0.2, -0.7), (0.2, -0.7), (0.55, -0.3)):
        out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" %s/>' % (cx + dx * s, cy + dy * s, s * 0.2, col, ol(s * 0.08))
    return out


def bolt(cx, cy, s):
    pts = [(0.15, -1), (-0.55, 0.1), (-0.05, 0.1), (-0.2, 1), (0.55, -0.15), (0.05, -0.15)]
    return '<polygon points="%s" fill="%s" %s/>' % (
        " ".join("%.1f,%.1f" % (cx + x * s, cy + y * s) for x, y in pts), YELLOW, ol(s * 0.11))


def rocket(cx, cy, s, col, flame=0):
    out = ""
    if flame:
        out += '<path d="M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f Z" fill="%s" %s/>' % (
            cx - s * 0.25, cy + s * 0.55, cx, cy + s * (1.1 + 0.25 * flame), cx + s * 0.25, cy + s * 0.55, ORANGE, ol(s * 0.08))
        out += '<path d="M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f Z" fill="%s"/>' % (
            cx - s * 0.12, cy + s * 0.55, cx, cy + s * (0.85 + 0.15 * flame), cx + s * 0.12, cy + s * 0.55, YELLOW)
    out += ('<path d="M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f Z M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f Z" fill="%s" %s/>'
            % (cx - s * 0.25, cy + s * 0.1, cx - s * 0.55, cy + s * 0.65, cx - s * 0.2, cy + s * 0.55,
               cx + s * 0.25, cy + s * 0.1, cx + s * 0.55, cy + s * 0.65, cx + s * 0.2, cy + s * 0.55, col, ol(s * 0.09)))
    out += ('<path d="M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f L%.1f,%.1f Q%.1f,%.1f %.1f,%.1f Z" fill="%s" %s/>'
            % (cx, cy - s, cx + s * 0.32, cy - s * 0.6, cx + s * 0.28, cy + s * 0.6, cx - s * 0.28, cy + s * 0.6,
               cx - s * 0.32, cy - s * 0.6, cx, cy - s, WHITE, ol(s * 0.09)))
    out += '<path d="M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,%.1f Z" fill="%s"/>' % (
        cx - s * 0.27, cy - s * 0.45, cx, cy - s * 1.05, cx + s * 0.27, cy - s * 0.45, cx, cy - s * 0.55, cx - s * 0.27, cy - s * 0.45, col)
    out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" %s/>' % (cx, cy - s * 0.1, s * 0.13, CYAN, ol(s * 0.07))
    return out


def capsule(kind, f):
    col = CAPSULES[kind]
    glow = [0.35, 0.6][f]
    defs = radial("cg", [("0", col, glow), ("1", col, 0)])
    b = ['<circle cx="32" cy="32" r="31" fill="url(#cg)"/>',
         '<rect x="10" y="14" width="44" height="36" rx="18" fill="%s" %s/>' % (shade(col, 1.55), ol(2.5)),
         '<path d="M10,32 L54,32 L54,32 Q54,50 36,50 L28,50 Q10,50 10,32 Z" fill="%s"/>' % col,
         '<rect x="10" y="14" width="44" height="36" rx="18" fill="none" %s/>' % ol(2.5),
         icon(kind, 32, 32, 11),
         '<path d="M17,24 Q20,18 28,17" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round" opacity="0.9"/>' % WHITE]
    if f == 1:
        b.append(sparkle(52, 14, 6))
    return defs, "".join(b)


def star_frame(f):
    sx = [1.0, 0.7, 0.25, 0.7][f]
    defs = radial("sg", [("0", YELLOW, 0.5), ("1", YELLOW, 0)])
    b = ['<circle cx="32" cy="32" r="30" fill="url(#sg)"/>',
         '<g transform="translate(32 32) scale(%.2f 1) translate(-32 -32)">' % sx,
         '<path d="%s" fill="%s" %s/>' % (star_path(32, 33, 23, 11.5), YELLOW, ol(3)),
         '<path d="%s" fill="%s" opacity="0.8"/>' % (star_path(32, 33, 12, 6), shade(YELLOW, 1.4)),
         '</g>']
    if f == 0:
        b.append('<circle cx="26.5" cy="31" r="2" fill="%s"/><circle cx="37.5" cy="31" r="2" fill="%s"/>'
                 '<path d="M28.5,37 q3.5,3 7,0" fill="none" %s/>' % (INK, INK, ol(1.6)))
    return defs, "".join(b)


def potion(f):
    defs = radial("pg", [("0", CYAN, [0.35, 0.6][f]), ("1", CYAN, 0)])
    b = ['<circle cx="32" cy="34" r="30" fill="url(#pg)"/>',
         '<rect x="25" y="6" width="14" height="9" rx="3" fill="%s" %s/>' % ("#c98a5a", ol(2)),
         '<path d="M26,15 L26,22 Q12,28 12,42 Q12,58 32,58 Q52,58 52,42 Q52,28 38,22 L38,15 Z" fill="%s" fill-opacity="0.55" %s/>' % (GLASS, ol(2.5)),
         '<path d="M14,40 Q32,%d 50,40 Q50,56 32,56 Q14,56 14,40 Z" fill="%s"/>' % (34 + 4 * f, CYAN),
         bolt(32, 44, 9),
         '<path d="M18,34 Q20,28 25,26" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round" opacity="0.9"/>' % WHITE]
    if f == 1:
        b.append(sparkle(48, 18, 6))
    return defs, "".join(b)


def bubble(f, col, r):
    defs = radial("bb", [("0.6", col, 0.05), ("0.9", col, [0.35, 0.45][f]), ("1", WHITE, 0.8)])
    c = r + 4
    b = ['<circle cx="%d" cy="%d" r="%d" fill="url(#bb)"/>' % (c, c, r),
         '<circle cx="%d" cy="%d" r="%d" fill="none" stroke="%s" stroke-width="3" opacity="0.9"/>' % (c, c, r, shade(col, 1.3)),
         '<path d="M%d,%d A%d,%d 0 0 1 %d,%d" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round" opacity="0.8"/>'
         % (c - r * 0.7, c - r * 0.2, r * 0.75, r * 0.75, c - r * 0.2, c - r * 0.72, WHITE)]
    if f == 1:
        b.append(sparkle(c + r * 0.6, c - r * 0.6, 9))
    return defs, "".join(b)


def magnet_aura(f):
    c = 70
    b = []
    for i, r in enumerate((64, 50, 36)):
        op = [[0.5, 0.3, 0.15], [0.2, 0.5, 0.3]][f][i]
        b.append('<circle cx="%d" cy="%d" r="%d" fill="none" stroke="%s" stroke-width="4" stroke-dasharray="10 8" opacity="%.2f"/>'
                 % (c, c, r, PURPLE, op))
    b.append(icon("magnet", 118, 26, 14))
    return "", "".join(b)


def alert(f):
    s = [1.0, 1.12][f]
    b = ['<g transform="translate(32 34) scale(%.2f) translate(-32 -34)">' % s,
         '<path d="M32,6 Q36,6 38,10 L60,50 Q62,56 56,57 L8,57 Q2,56 4,50 L26,10 Q28,6 32,6 Z" fill="%s" %s/>' % (YELLOW, ol(3)),
         '<rect x="28.5" y="20" width="7" height="21" rx="3.5" fill="%s"/><circle cx="32" cy="48" r="4" fill="%s"/></g>' % (INK, INK)]
    return "", "".join(b)


def hand(f):
    dy = [0, 6][f]
    b = []
    if f == 1:
        b.append('<circle cx="30" cy="16" r="12" fill="none" stroke="%s" stroke-width="3" opacity="0.8"/>' % WHITE)
        b.append('<circle cx="30" cy="16" r="20" fill="none" stroke="%s" stroke-width="2" opacity="0.4"/>' % WHITE)
    b.append('<g transform="translate(0 %d)">' % dy)
    b.append('<path d="M24,16 Q24,8 30,8 Q36,8 36,16 L36,36 L44,34 Q50,33 52,38 L56,40 Q62,42 62,50 L60,66 Q58,76 46,76 '
             'L36,76 Q26,76 22,66 L14,50 Q12,44 18,43 Q22,43 24,48 Z" fill="%s" %s/>' % (WHITE, ol(3)))
    b.append('<path d="M44,40 L44,50 M52,42 L52,52" fill="none" %s/>' % ol(2))
    b.append('<rect x="22" y="72" width="38" height="10" rx="4" fill="%s" %s/>' % (CYAN, ol(2.5)))
    b.append("</g>")
    return "", "".join(b)


def status_icon(kind):
    b = '<circle cx="32" cy="32" r="28" fill="%s" %s/>' % ({"slow": "#2f6a52", "timestop": "#2a3f86"}[kind], ol(3))
    b += '<circle cx="32" cy="32" r="23" fill="none" stroke="%s" stroke-width="2" opacity="0.6"/>' % WHITE
    b += icon(kind, 32, 34, 15)
    return "", b


def fx(kind):
    if kind == "spark":
        return radial("g", [("0", WHITE, 1), ("0.3", WHITE, 0.8), ("1", WHITE, 0)]), '<circle cx="16" cy="16" r="16" fill="url(#g)"/>'
    if kind == "star":
        return "", sparkle(16, 16, 15)
    if kind == "ring":
        return "", '<circle cx="32" cy="32" r="26" fill="none" stroke="%s" stroke-width="5" opacity="0.9"/>' % WHITE
    if kind == "puff":
        return glow_filter("b", 3), '<circle cx="32" cy="32" r="22" fill="%s" opacity="0.85" filter="url(#b)"/>' % WHITE
    return "", ""


def build(out):
    sheet = "sheets/item/"
    for f in (0, 1):
        d, b = potion(f)
        out.save(sheet + "item_potion_%d" % (f + 1), 64, 64, b, d)
        for kind in CAPSULES:
            d, b = capsule(kind, f)
            out.save(sheet + "item_capsule_%s_%d" % (kind, f + 1), 64, 64, b, d)
        out.save(sheet + "item_missile_%d" % (f + 1), 48, 80, rocket(24, 34, 26, RED, flame=f + 1))
        d, b = bubble(f, CYAN, 64)
        out.save(sheet + "status_shield_%d" % (f + 1), 136, 136, b, d)
        d, b = magnet_aura(f)
        out.save(sheet + "status_magnet_%d" % (f + 1), 140, 140, b, d)
        d, b = alert(f)
        out.save(sheet + "alert_%d" % (f + 1), 64, 64, b, d)
        d, b = hand(f)
        out.save(sheet + "tap_hand_%d" % (f + 1), 80, 84, b, d)
    for f in range(4):
        d, b = star_frame(f)
        out.save(sheet + "item_star_%d" % (f + 1), 64, 64, b, d)
    d, b = bubble(0, PINK, 64)
    out.save(sheet + "status_invulnerable", 136, 136, b, d)
    for kind in ("slow", "timestop"):
        d, b = status_icon(kind)
        out.save(sheet + "status_%s" % kind, 64, 64, b, d)
        out.save("res/status_%s" % kind, 64, 64, b, d)
    for kind in ("spark", "star"):
        d, b = fx(kind)
        out.save(sheet + "fx_%s" % kind, 32, 32, b, d)
        out.save("res/particle/particle_%s" % kind, 32, 32, b, d)
    for kind in ("ring", "puff"):
        d, b = fx(kind)
        out.save(sheet + "fx_%s" % kind, 64, 64, b, d)
        out.save("res/particle/particle_%s" % kind, 64, 64, b, d)
    # effect panel icons (the item effect layer's timers and counters)
    for kind in ("invulnerable", "shield", "timestop", "missile"):
        b = '<circle cx="20" cy="20" r="18" fill="#3a2f86" %s/>' % ol(2.5) + icon(kind, 20, 20, 11)
        out.save("res/icon_%s" % kind, 40, 40, b)
