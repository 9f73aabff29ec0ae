"""Heads-up display, menu and dialog pieces. All at 1x design points unless noted."""
from . import items
from .backgrounds import PLANETS
from .svg import (INK, INK_SOFT, WHITE, YELLOW, ORANGE, RED, PINK, PURPLE, BLUE, CYAN, GREEN, LIME, GREY,
                  GLASS, SPACE, SPACE_LIGHT, ol, shade, star_path, sparkle, radial, linear, glow_filter)

FONT = 'font-family="Comfortaa" font-weight="bold"'

BUTTON_COLOURS = dict(green=GREEN, blue=BLUE, orange=ORANGE, pink=PINK, purple=PURPLE, yellow=YELLOW, grey=GREY)


def text(x, y, s, size, fill=WHITE, anchor="middle", outline=INK, ow=4):
    t = '%s font-size="%d" text-anchor="%s"' % (FONT, size, anchor)
    return ('<text x="%.1f" y="%.1f" %s fill="none" stroke="%s" stroke-width="%.1f" stroke-linejoin="round">%s</text>'
            '<text x="%.1f" y="%.1f" %s fill="%s">%s</text>' % (x, y, t, outline, ow, s, x, y, t, fill, s))


def route_line():
    """One dash period of a route line: a rounded dash with a soft glow, white so it can be tinted.
    188 px tall (the map relies on that height); the dash is centred so periods join evenly."""
    defs = glow_filter("g", 5)
    b = ('<rect x="12" y="28" width="24" height="132" rx="12" fill="%s" opacity="0.45" filter="url(#g)"/>'
         '<rect x="16" y="31" width="16" height="126" rx="8" fill="%s" opacity="0.35"/>'
         '<rect x="17" y="32" width="14" height="124" rx="7" fill="%s"/>'
         '<rect x="21" y="40" width="4" height="100" rx="2" fill="#ffffff" opacity="0.9"/>' % (WHITE, INK, "#eefcff"))
    return defs, b


def touch_mark():
    defs = radial("t", [("0", WHITE, 0.9), ("0.45", CYAN, 0.6), ("1", CYAN, 0)])
    b = ('<circle cx="50" cy="50" r="48" fill="url(#t)"/>'
         '<circle cx="50" cy="50" r="30" fill="none" stroke="%s" stroke-width="6"/>'
         '<circle cx="50" cy="50" r="12" fill="%s"/>' % (WHITE, WHITE))
    return defs, b


def caution():
    d, b = items.alert(0)
    defs = radial("c", [("0", YELLOW, 0.5), ("1", YELLOW, 0)])
    return defs, ('<circle cx="100" cy="100" r="98" fill="url(#c)"/><g transform="translate(100 104) scale(2.6) translate(-32 -32)">%s</g>' % b)


def doublestar():
    b = ('<path d="%s" fill="%s" %s/>' % (star_path(62, 62, 52, 26), YELLOW, ol(6))
         + '<path d="%s" fill="%s" %s/>' % (star_path(118, 74, 40, 20), shade(YELLOW, 1.3), ol(6))
         + text(150, 108, "x2", 64, PINK, ow=10) + sparkle(20, 20, 14) + sparkle(176, 22, 12))
    return "", b


def round_button(col, inner, size=72):
    c = size / 2
    r = c - 3
    defs = linear("bg", [("0", shade(col, 1.35), 1), ("1", col, 1)])
    b = ('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>' % (c, c + 2.5, r, shade(col, 0.7))
         + '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="url(#bg)" %s/>' % (c, c, r, ol(3))
         + '<path d="M%.1f,%.1f A%.1f,%.1f 0 0 1 %.1f,%.1f" fill="none" stroke="%s" stroke-width="3.5" stroke-linecap="round" opacity="0.7"/>'
         % (c - r * 0.65, c - r * 0.35, r * 0.75, r * 0.75, c - r * 0.1, c - r * 0.72, WHITE)
         + inner)
    return defs, b


def capsule_button(kind, col):
    """The in-run capsule button: a big round button with the effect symbol."""
    return round_button(col, items.icon(kind, 36, 37, 17), 72)


def wide_button(col, w=160, h=56):
    defs = linear("bg", [("0", shade(col, 1.35), 1), ("1", col, 1)])
    r = (h - 6) / 2
    b = ('<rect x="3" y="5.5" width="%d" height="%d" rx="%.1f" fill="%s"/>' % (w - 6, h - 8, r, shade(col, 0.7))
         + '<rect x="3" y="3" width="%d" height="%d" rx="%.1f" fill="url(#bg)" %s/>' % (w - 6, h - 8, r, ol(3))
         + '<path d="M%.1f,12 L%.1f,12" stroke="%s" stroke-width="4" stroke-linecap="round" opacity="0.6"/>' % (r + 6, w - r - 6, WHITE))
    return defs, b


def glyph(name, c=36, s=1.0, col=WHITE):
    """White symbols for the round buttons (drawn on a 72 px button by default)."""
    k = s
    o = ol(3 * k)
    if name == "pause":
        return ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s" %s/>' % (c - 11 * k, c - 13 * k, 8 * k, 26 * k, 3 * k, col, o)
                + '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s" %s/>' % (c + 3 * k, c - 13 * k, 8 * k, 26 * k, 3 * k, col, o))
    if name == "play":
        return '<path d="M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f Z" fill="%s" %s/>' % (c - 9 * k, c - 14 * k, c + 15 * k, c, c - 9 * k, c + 14 * k, col, o)
    if name == "home":
        return ('<path d="M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f L%.1f,%.1f L%.1f,%.1f L%.1f,%.1f Z" fill="%s" %s/>'
                % (c - 15 * k, c, c, c - 14 * k, c + 15 * k, c, c + 10 * k, c, c + 10 * k, c + 13 * k, c - 10 * k, c + 13 * k, col, o)
                + '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s"/>' % (c - 4 * k, c + 4 * k, 8 * k, 9 * k, INK))
    if name == "retry":
        return ('<path d="M%.1f,%.1f A%.1f,%.1f 0 1 1 %.1f,%.1f" fill="none" stroke="%s" stroke-width="%.1f" stroke-linecap="round"/>'
                % (c + 12 * k, c + 6 * k, 13 * k, 13 * k, c - 6 * k, c - 11 * k, INK, 9 * k)
                + '<path d="M%.1f,%.1f A%.1f,%.1f 0 1 1 %.1f,%.1f" fill="none" stroke="%s" stroke-width="%.1f" stroke-linecap="round"/>'
                % (c + 12 * k, c + 6 * k, 13 * k, 13 * k, c - 6 * k, c - 11 * k, col, 5 * k)
                + '<path d="M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f Z" fill="%s" %s/>' % (c - 12 * k, c - 18 * k, c - 1 * k, c - 11 * k, c - 11 * k, c - 4 * k, col, ol(2 * k)))
    if name in ("back", "left", "right"):
        flip = -1 if name == "right" else 1
        return ('<path d="M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f" fill="none" stroke="%s" stroke-width="%.1f" stroke-linecap="round" stroke-linejoin="round"/>'
                % (c + 6 * k * flip, c - 13 * k, c - 7 * k * flip, c, c + 6 * k * flip, c + 13 * k, INK, 11 * k)
                + '<path d="M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f" fill="none" stroke="%s" stroke-width="%.1f" stroke-linecap="round" stroke-linejoin="round"/>'
                % (c + 6 * k * flip, c - 13 * k, c - 7 * k * flip, c, c + 6 * k * flip, c + 13 * k, col, 6 * k))
    if name == "close":
        return ''.join('<path d="M%.1f,%.1f L%.1f,%.1f M%.1f,%.1f L%.1f,%.1f" stroke="%s" stroke-width="%.1f" stroke-linecap="round"/>'
                       % (c - 10 * k, c - 10 * k, c + 10 * k, c + 10 * k, c + 10 * k, c - 10 * k, c - 10 * k, c + 10 * k, sc, w * k)
                       for sc, w in ((INK, 11), (col, 6)))
    if name == "check":
        return ''.join('<path d="M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f" fill="none" stroke="%s" stroke-width="%.1f" stroke-linecap="round" stroke-linejoin="round"/>'
                       % (c - 12 * k, c, c - 3 * k, c + 9 * k, c + 13 * k, c - 10 * k, sc, w * k) for sc, w in ((INK, 11), (col, 6)))
    if name == "settings":
        out = ""
        for i in range(8):
            out += '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s" %s transform="rotate(%d %.1f %.1f)"/>' % (
                c - 3.5 * k, c - 17 * k, 7 * k, 10 * k, 2 * k, col, ol(2.5 * k), i * 45, c, c)
        out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" %s/>' % (c, c, 11 * k, col, ol(2.5 * k))
        out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" %s/>' % (c, c, 4.5 * k, INK_SOFT, ol(2 * k))
        return out
    if name in ("music", "music_off"):
        out = ('<path d="M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f L%.1f,%.1f" fill="none" stroke="%s" stroke-width="%.1f" stroke-linejoin="round"/>'
               % (c - 6 * k, c + 9 * k, c - 6 * k, c - 12 * k, c + 10 * k, c - 15 * k, c + 10 * k, c + 6 * k, INK, 8 * k)
               + '<path d="M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f L%.1f,%.1f" fill="none" stroke="%s" stroke-width="%.1f" stroke-linejoin="round"/>'
               % (c - 6 * k, c + 9 * k, c - 6 * k, c - 12 * k, c + 10 * k, c - 15 * k, c + 10 * k, c + 6 * k, col, 4 * k)
               + '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" %s/>' % (c - 10 * k, c + 10 * k, 6 * k, 5 * k, col, ol(2.5 * k))
               + '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" %s/>' % (c + 6 * k, c + 7 * k, 6 * k, 5 * k, col, ol(2.5 * k)))
        return out + (slash(c, k) if name.endswith("off") else "")
    if name in ("sound", "sound_off"):
        out = ('<path d="M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f L%.1f,%.1f L%.1f,%.1f L%.1f,%.1f Z" fill="%s" %s/>'
               % (c - 14 * k, c - 6 * k, c - 6 * k, c - 6 * k, c + 4 * k, c - 14 * k, c + 4 * k, c + 14 * k, c - 6 * k, c + 6 * k,
                  c - 14 * k, c + 6 * k, col, ol(3 * k)))
        if not name.endswith("off"):
            out += '<path d="M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f" fill="none" stroke="%s" stroke-width="%.1f" stroke-linecap="round"/>' % (
                c + 9 * k, c - 8 * k, c + 15 * k, c, c + 9 * k, c + 8 * k, col, 3.5 * k)
            return out
        return out + slash(c, k)
    if name == "shop":
        return ('<path d="M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f L%.1f,%.1f Z" fill="%s" %s/>' % (
            c - 14 * k, c - 6 * k, c + 14 * k, c - 6 * k, c + 11 * k, c + 14 * k, c - 11 * k, c + 14 * k, col, o)
            + '<path d="M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f" fill="none" %s/>' % (c - 7 * k, c - 6 * k, c, c - 22 * k, c + 7 * k, c - 6 * k, ol(3.5 * k))
            + '<path d="%s" fill="%s" %s/>' % (star_path(c, c + 4 * k, 7 * k, 3.5 * k), YELLOW, ol(1.8 * k)))
    if name == "video":
        return ('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s" %s/>' % (c - 16 * k, c - 11 * k, 32 * k, 22 * k, 5 * k, col, o)
                + '<path d="M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f Z" fill="%s"/>' % (c - 4 * k, c - 6 * k, c + 7 * k, c, c - 4 * k, c + 6 * k, RED))
    if name == "info":
        return ('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" %s/>' % (c, c - 10 * k, 4 * k, col, ol(2.5 * k))
                + '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s" %s/>' % (c - 4 * k, c - 3 * k, 8 * k, 17 * k, 4 * k, col, ol(2.5 * k)))
    if name == "share":
        pts = [(c + 10 * k, c - 11 * k), (c - 10 * k, c), (c + 10 * k, c + 11 * k)]
        out = '<path d="M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f" fill="none" stroke="%s" stroke-width="%.1f"/>' % (
            pts[0] + pts[1] + pts[2] + (INK, 7 * k))
        out += '<path d="M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f" fill="none" stroke="%s" stroke-width="%.1f"/>' % (
            pts[0] + pts[1] + pts[2] + (col, 3 * k))
        out += ''.join('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" %s/>' % (x, y, 6 * k, col, ol(2.5 * k)) for x, y in pts)
        return out
    if name == "trophy":
        return ('<path d="M%.1f,%.1f L%.1f,%.1f Q%.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,%.1f Z" fill="%s" %s/>' % (
            c - 12 * k, c - 14 * k, c + 12 * k, c - 14 * k, c + 12 * k, c + 4 * k, c, c + 5 * k, c - 12 * k, c + 4 * k,
            c - 12 * k, c - 14 * k, YELLOW, o)
            + '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s" %s/>' % (c - 9 * k, c + 9 * k, 18 * k, 6 * k, 2 * k, YELLOW, ol(2.5 * k))
            + '<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" %s/>' % (c, c + 5 * k, c, c + 9 * k, ol(4 * k)))
    if name == "lock":
        return ('<path d="M%.1f,%.1f L%.1f,%.1f A%.1f,%.1f 0 0 1 %.1f,%.1f L%.1f,%.1f" fill="none" stroke="%s" stroke-width="%.1f"/>'
                % (c - 8 * k, c, c - 8 * k, c - 7 * k, 8 * k, 8 * k, c + 8 * k, c - 7 * k, c + 8 * k, c, INK, 8 * k)
                + '<path d="M%.1f,%.1f L%.1f,%.1f A%.1f,%.1f 0 0 1 %.1f,%.1f L%.1f,%.1f" fill="none" stroke="%s" stroke-width="%.1f"/>'
                % (c - 8 * k, c, c - 8 * k, c - 7 * k, 8 * k, 8 * k, c + 8 * k, c - 7 * k, c + 8 * k, c, GREY, 4 * k)
                + '<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" rx="%.1f" fill="%s" %s/>' % (c - 13 * k, c - 2 * k, 26 * k, 20 * k, 5 * k, YELLOW, o)
                + '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>' % (c, c + 7 * k, 3 * k, INK))
    return ""


def slash(c, k):
    return ''.join('<path d="M%.1f,%.1f L%.1f,%.1f" stroke="%s" stroke-width="%.1f" stroke-linecap="round"/>'
                   % (c - 15 * k, c - 15 * k, c + 15 * k, c + 15 * k, sc, w * k) for sc, w in ((INK, 9), (RED, 5)))


def panel(w, h, fill=SPACE_LIGHT, border=CYAN, r=22):
    """Rounded dialog panel; its corners stay inside r px so it can be nine-sliced (cap insets r)."""
    defs = linear("pg", [("0", shade(fill, 1.18), 1), ("1", fill, 1)])
    b = ('<rect x="3" y="6" width="%d" height="%d" rx="%d" fill="%s" opacity="0.5"/>' % (w - 6, h - 9, r, INK)
         + '<rect x="3" y="3" width="%d" height="%d" rx="%d" fill="url(#pg)" %s/>' % (w - 6, h - 9, r, ol(3))
         + '<rect x="8" y="8" width="%d" height="%d" rx="%d" fill="none" stroke="%s" stroke-width="2.5" opacity="0.8"/>' % (w - 16, h - 19, r - 5, border))
    return defs, b


def ring(size, width, col, track=True):
    c = size / 2
    r = c - width / 2 - 1
    b = ""
    if track:
        b += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="none" stroke="%s" stroke-width="%.1f" opacity="0.35"/>' % (c, c, r, INK, width)
    b += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="none" stroke="%s" stroke-width="%.1f"/>' % (c, c, r, col, width)
    return b


def planet_icon(pid, size=80):
    p = PLANETS[pid]
    c = size / 2
    defs = radial("g", [("0", shade(p["body"], 1.3), 1), ("0.7", p["body"], 1), ("1", shade(p["body"], 0.75), 1)],
                  cx="35%", cy="30%", r="75%")
    b = []
    r = c * 0.72
    if p["detail"] == "rings":
        b.append('<path d="M%.1f,%.1f A%.1f,%.1f 0 0 1 %.1f,%.1f" fill="none" stroke="%s" stroke-width="6"/>'
                 % (c - r * 1.5, c, r * 1.5, r * 0.35, c + r * 1.5, c, p["rim"]))
    b.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="url(#g)" %s/>' % (c, c, r, ol(3)))
    if p["detail"] == "bands":
        for y, col in ((c - r * 0.35, p["band"]), (c + r * 0.25, shade(p["band"], 1.3))):
            b.append('<path d="M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f" fill="none" stroke="%s" stroke-width="6" opacity="0.8"/>'
                     % (c - r * 0.92, y, c, y - 6, c + r * 0.92, y, col))
    elif p["detail"] == "craters":
        for dx, dy, rr in ((-0.3, -0.2, 0.2), (0.3, 0.3, 0.25), (0.35, -0.35, 0.1)):
            b.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>' % (c + dx * r, c + dy * r, rr * r, p["band"]))
    elif p["detail"] == "ice":
        for dx, dy in ((-0.55, -0.25), (0.2, -0.55), (0.55, 0.35)):
            b.append(sparkle(c + dx * r, c + dy * r, r * 0.22, WHITE))
    if p["detail"] == "rings":
        b.append('<path d="M%.1f,%.1f A%.1f,%.1f 0 0 0 %.1f,%.1f" fill="none" stroke="%s" stroke-width="6"/>'
                 % (c - r * 1.5, c, r * 1.5, r * 0.35, c + r * 1.5, c, p["rim"]))
    b.append('<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s" opacity="0.6"/>' % (c - r * 0.35, c - r * 0.45, r * 0.25, r * 0.14, WHITE))
    # two little eyes: every planet is friendly
    b.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/><circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>'
             % (c - r * 0.25, c + r * 0.05, r * 0.09, INK, c + r * 0.25, c + r * 0.05, r * 0.09, INK))
    b.append('<path d="M%.1f,%.1f q%.1f,%.1f %.1f,0" fill="none" %s/>' % (c - r * 0.14, c + r * 0.25, r * 0.14, r * 0.12, r * 0.28, ol(2)))
    return defs, "".join(b)


def star_pile(n):
    pos = [(48, 52, 22)] if n == 1 else [(34, 60, 18), (62, 60, 18), (48, 38, 20)][:3]
    if n >= 3:
        pos = [(28, 66, 16), (68, 66, 16), (48, 64, 18), (36, 42, 16), (60, 42, 16), (48, 24, 16)][:2 + n]
    if n == 5:
        pos = [(22, 72, 14), (48, 74, 16), (74, 72, 14), (34, 52, 16), (62, 52, 16), (48, 30, 18), (20, 40, 10), (76, 38, 10)]
    b = "".join('<path d="%s" fill="%s" %s/>' % (star_path(x, y, r, r * 0.5), YELLOW if i % 2 == 0 else shade(YELLOW, 1.25), ol(2.5))
                for i, (x, y, r) in enumerate(pos))
    if n >= 4:
        b = ('<defs>%s</defs><ellipse cx="48" cy="56" rx="46" ry="40" fill="url(#pileglow)"/>'
             % radial("pileglow", [("0", YELLOW, 0.45), ("1", YELLOW, 0)]) + b + sparkle(84, 16, 8))
    if n == 5:
        b += sparkle(12, 18, 7)
    return b


def build(out):
    d, b = route_line()
    out.save("res/general/route_line", 48, 188, b, d)
    d, b = touch_mark()
    out.save("res/general_touch", 100, 100, b, d)
    d, b = caution()
    out.save("res/ui_caution", 200, 200, b, d)
    d, b = doublestar()
    out.save("res/ui_doublestar", 200, 130, b, d)

    # suit pictures: the capsule buttons of the run and the suit icons of the dog screens
    suits = {1: ("shield", CYAN), 2: ("magnet", PURPLE), 3: ("missile", ORANGE), 4: ("star", YELLOW),
             5: ("invulnerable", PINK), 6: ("slow", GREEN), 7: ("timestop", BLUE), 8: ("energy", CYAN)}
    for sid, (kind, col) in suits.items():
        d, b = capsule_button(kind, col)
        out.save("res/guiImage/suit_skill_%02d" % sid, 72, 72, b, d)
    # masteries: 1 energy capacity, 2 regeneration, 3 double star, 4 line cost (refinery)
    m_inner = {
        1: items.bolt(24, 24, 14),
        2: items.bolt(21, 26, 11) + '<path d="M30,12 a10,10 0 1 1 -14,0" fill="none" %s/>' % ol(2.5, CYAN),
        3: '<path d="%s" fill="%s" %s/>' % (star_path(18, 22, 11, 5.5), YELLOW, ol(2)) + '<path d="%s" fill="%s" %s/>' % (
            star_path(31, 28, 9, 4.5), shade(YELLOW, 1.3), ol(2)),
        4: '<path d="M8,36 L40,12" stroke="%s" stroke-width="7" stroke-linecap="round"/><path d="M8,36 L40,12" stroke="%s" '
           'stroke-width="3.5" stroke-linecap="round" stroke-dasharray="6 4"/>' % (INK, WHITE) + items.bolt(34, 32, 8),
    }
    for mid, inner in m_inner.items():
        b = '<circle cx="24" cy="24" r="22" fill="%s" %s/>' % (SPACE_LIGHT, ol(2.5)) + inner
        out.save("res/masteries_%02d" % mid, 48, 48, b)
        out.save("res/guiImage/mastery_%02d" % mid, 48, 48, b)
    # value icons for the catalogues' "valueIcon" (shown as "guiImage/" + name)
    for kind in ("shield", "magnet", "missile", "star", "invulnerable", "slow", "timestop", "energy"):
        b = '<circle cx="20" cy="20" r="18" fill="%s" %s/>' % (SPACE_LIGHT, ol(2.5)) + items.icon(kind, 20, 20, 11)
        out.save("res/guiImage/value_%s" % kind, 40, 40, b)
    # ability level badges: pips filled up to the level
    for lv in range(0, 11):
        pips = "".join('<circle cx="%.1f" cy="12" r="3.6" fill="%s" %s/>' % (8 + i * 9, YELLOW if i < min(lv, 5) else "#5a4fa0", ol(1.5))
                       for i in range(5))
        if lv > 5:
            pips += text(60, 16, "+%d" % (lv - 5), 11, PINK, ow=3)
        out.save("res/guiImage/ui_dog_abilitylevel%02d" % lv, 72 if lv > 5 else 52, 24, pips)

    for pid, p in PLANETS.items():
        d, b = planet_icon(pid)
        out.save("res/guiImage/ui_team_planet_%03d" % pid, 80, 80, b, d)
        for suffix, fill, lock in (("", p["rim"], False), ("_l", "#8c86a8", True)):
            b = text(110, 36, p["name"], 30, fill, ow=7)
            if lock:
                b += '<g transform="translate(0 2) scale(0.55)">%s</g>' % glyph("lock", 36, 1.0)
            out.save("res/planet/planet_%03d_name%s" % (pid, suffix), 220, 48, b)

    # big planets for the planet picker, open and locked looks
    for pid in PLANETS:
        d, b = planet_icon(pid, 200)
        out.save("res/planet/planet_big_%03d" % pid, 200, 200, b, d)
        lock = ('<circle cx="100" cy="100" r="72" fill="#1b1446" opacity="0.6"/>'
                '<g transform="translate(64 62)">%s</g>' % glyph("lock", 36, 1.6))
        out.save("res/planet/planet_big_%03d_l" % pid, 200, 200,
                 '<g opacity="0.55">%s</g>%s' % (b, lock), d)
    # dialog title ribbon, switches, tutorial arrow
    d = linear("rb", [("0", shade(PINK, 1.2), 1), ("1", PINK, 1)])
    b = ('<path d="M4,18 L34,18 L34,50 L4,50 L16,34 Z" fill="%s" %s/>' % (shade(PINK, 0.7), ol(3))
         + '<path d="M236,18 L206,18 L206,50 L236,50 L224,34 Z" fill="%s" %s/>' % (shade(PINK, 0.7), ol(3))
         + '<rect x="24" y="6" width="192" height="38" rx="10" fill="url(#rb)" %s/>' % ol(3)
         + '<path d="M36,14 L204,14" stroke="%s" stroke-width="3" stroke-linecap="round" opacity="0.5"/>' % WHITE)
    out.save("res/guiImage/ribbon", 240, 56, b, d)
    for state, col, knob in (("on", GREEN, 46), ("off", GREY, 18)):
        b = ('<rect x="3" y="3" width="58" height="28" rx="14" fill="%s" %s/>' % (col, ol(3))
             + '<circle cx="%d" cy="17" r="11" fill="%s" %s/>' % (knob, WHITE, ol(2.5)))
        out.save("res/guiImage/toggle_%s" % state, 64, 34, b)
    b = ('<path d="M10,50 Q60,46 92,18" fill="none" stroke="%s" stroke-width="12" stroke-linecap="round"/>'
         '<path d="M10,50 Q60,46 92,18" fill="none" stroke="%s" stroke-width="6" stroke-linecap="round" stroke-dasharray="2 10"/>'
         '<path d="M80,10 L100,8 L98,28 Z" fill="%s" %s/>' % (INK, WHITE, WHITE, ol(3)))
    out.save("res/guiImage/tutorial_arrow", 110, 60, b)

    out.save("res/guiImage/ui_meters_1", 56, 56, ring(56, 6, CYAN, track=False))
    out.save("res/guiImage/dselect_countup", 104, 104, ring(104, 7, CYAN, track=False))
    for n in range(1, 6):
        out.save("res/guiImage/ui_shop_item%d" % n, 96, 96, star_pile(n))
    b = ('<circle cx="48" cy="48" r="44" fill="%s" %s/>' % (BLUE, ol(3))
         + '<path d="M30,46 L38,46 L38,72 L30,72 Z M40,70 L40,46 Q50,40 50,26 Q50,20 55,21 Q62,24 58,42 L70,42 Q76,43 74,50 '
           'L70,66 Q68,72 62,72 L40,72 Z" fill="%s" %s/>' % (WHITE, ol(2.5)))
    out.save("res/ui_shop_fb", 96, 96, b)
    b = '<circle cx="48" cy="48" r="44" fill="%s" %s/>' % (ORANGE, ol(3)) + "".join(
        '<path d="%s" fill="%s" %s/>' % (star_path(16 + i * 16, 50 - (2 - abs(i - 2)) * 5, 8, 4), YELLOW, ol(1.8)) for i in range(5))
    out.save("res/ui_shop_rate", 96, 96, b)

    # generic UI kit for the screens
    for name, col in BUTTON_COLOURS.items():
        d, b = wide_button(col)
        out.save("res/guiImage/btn_wide_%s" % name, 160, 56, b, d)
        d, b = wide_button(col, 110, 44)
        out.save("res/guiImage/btn_small_%s" % name, 110, 44, b, d)
    glyph_buttons = {"pause": BLUE, "play": GREEN, "home": ORANGE, "retry": GREEN, "back": BLUE, "close": RED,
                     "settings": PURPLE, "music": PINK, "music_off": GREY, "sound": PINK, "sound_off": GREY,
                     "shop": YELLOW, "video": PINK, "info": BLUE, "left": CYAN, "right": CYAN, "share": GREEN,
                     "trophy": PURPLE, "check": GREEN}
    for name, col in glyph_buttons.items():
        d, b = round_button(col, glyph(name, 28, 0.8), 56)
        out.save("res/guiImage/btn_%s" % name, 56, 56, b, d)
    d, b = round_button(GREY, glyph("lock", 20, 0.6), 40)
    out.save("res/guiImage/icon_lock", 40, 40, b, d)
    out.save("res/guiImage/icon_star", 32, 32, '<path d="%s" fill="%s" %s/>' % (star_path(16, 17, 14, 7), YELLOW, ol(2.5)))
    out.save("res/guiImage/icon_energy", 32, 32, items.bolt(16, 16, 13))
    out.save("res/guiImage/icon_distance", 32, 32,
             '<path d="M6,26 L6,6 L26,6" fill="none" %s/>' % ol(3) + items.paw(17, 18, 10, CYAN))
    for name, (w, h, fill, border, r) in {"panel_dialog": (280, 340, SPACE_LIGHT, CYAN, 26),
                                          "panel_item": (300, 96, "#332a7a", PURPLE, 18),
                                          "panel_item_on": (300, 96, "#3d3494", YELLOW, 18),
                                          "panel_top": (320, 64, "#2b2270", CYAN, 20),
                                          "panel_small": (160, 60, "#2b2270", PINK, 16)}.items():
        d, b = panel(w, h, fill, border, r)
        out.save("res/guiImage/%s" % name, w, h, b, d)
    # energy bar: a frame and a fill (the progress bar clips the fill)
    b = ('<rect x="2" y="2" width="196" height="20" rx="10" fill="%s" %s/>' % ("#1c1548", ol(3)))
    out.save("res/guiImage/bar_frame", 200, 24, b)
    d = linear("f", [("0", shade(CYAN, 1.3), 1), ("1", shade(CYAN, 0.85), 1)])
    b = ('<rect x="2" y="2" width="196" height="20" rx="10" fill="url(#f)"/>'
         '<rect x="10" y="5" width="180" height="5" rx="2.5" fill="%s" opacity="0.5"/>' % WHITE)
    out.save("res/guiImage/bar_fill", 200, 24, b, d)
    b = ('<rect x="2" y="2" width="52" height="24" rx="12" fill="%s" %s/>' % (RED, ol(2.5))
         + text(28, 19, "NEW", 13, WHITE, ow=3))
    out.save("res/guiImage/label_new", 56, 28, b)
    # title logo
    d = linear("lg", [("0", YELLOW, 1), ("1", ORANGE, 1)])
    t = '%s font-size="54" text-anchor="middle"' % FONT
    b = ('<text x="150" y="78" %s fill="none" stroke="%s" stroke-width="12" stroke-linejoin="round">Zigwalk</text>'
         '<text x="150" y="78" %s fill="url(#lg)">Zigwalk</text>' % (t, INK, t)
         + '<path d="M30,96 L80,88 L110,100 L160,90 L200,100 L260,90" fill="none" stroke="%s" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>'
         % INK
         + '<path d="M30,96 L80,88 L110,100 L160,90 L200,100 L260,90" fill="none" stroke="%s" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>'
         % CYAN + sparkle(270, 30, 12) + sparkle(26, 34, 9) + items.paw(272, 86, 10, PINK))
    out.save("res/guiImage/title_logo", 300, 120, b, d)
