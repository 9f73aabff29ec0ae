"""The twenty dogs in space suits: whole-pose frames for every animation, plus menu pictures.

Frames are 100 x 100, the dog facing right with its feet on the bottom centre (x 50, y 96);
models draw them at 0.52, so a dog is about 52 points tall on screen."""
from .svg import (INK, WHITE, GLASS, PINK, RED, YELLOW, ORANGE, CYAN, PURPLE, GREEN, BLUE, ol, shade,
                  sparkle, star_path)

SUIT = "#f3f5ff"

# id: fur, light fur (snout), ear colour, ear style, suit trim, antenna ball, marking
DOGS = {
    1: dict(name="Goldie", fur="#f2b25c", fur2="#fde2b0", ear="#d88c3a", ears="floppy", trim=ORANGE, ball=YELLOW, mark=None, acc="scarf:#ff5d6c"),
    2: dict(name="Dotty", fur="#fbfbff", fur2="#ffffff", ear="#3b3552", ears="floppy", trim=RED, ball=PINK, mark="spots"),
    3: dict(name="Shibo", fur="#f08a3c", fur2="#fff0dc", ear="#f08a3c", ears="pointy", trim=YELLOW, ball=RED, mark=None, acc="bandana:#4fa8ff"),
    4: dict(name="Pugsy", fur="#e6c28f", fur2="#6b5660", ear="#6b5660", ears="round", trim=PINK, ball=CYAN, mark=None, acc="bow:#ff7eb6"),
    5: dict(name="Husk", fur="#9aa6c4", fur2="#ffffff", ear="#7b86a6", ears="pointy", trim=CYAN, ball=BLUE, mark="mask", acc="glasses:#2b2150"),
    6: dict(name="Beagle Bo", fur="#d9955a", fur2="#ffffff", ear="#8a5a3a", ears="floppy", trim=GREEN, ball=YELLOW, mark="blaze"),
    7: dict(name="Puff", fur="#f6b3d0", fur2="#ffe3ef", ear="#f093bd", ears="puffy", trim=PURPLE, ball=PINK, mark=None, acc="bow:#a77bff"),
    8: dict(name="Corgo", fur="#f0903f", fur2="#ffffff", ear="#f0903f", ears="bigpointy", trim=BLUE, ball=YELLOW, mark="blaze", acc="scarf:#ffd84a"),
    9: dict(name="Midnight", fur="#4b4560", fur2="#6d6585", ear="#38334a", ears="floppy", trim=YELLOW, ball=ORANGE, mark=None, acc="glasses:#ffd84a"),
    10: dict(name="Chip", fur="#e9c7a0", fur2="#fff1df", ear="#e0a982", ears="bigpointy", trim=PINK, ball=GREEN, mark=None, acc="flower:#ff7eb6"),
    11: dict(name="Collie", fur="#3d3850", fur2="#ffffff", ear="#3d3850", ears="tipped", trim=PURPLE, ball=CYAN, mark="blaze", acc="bandana:#ff5d6c"),
    12: dict(name="Snowy", fur="#ffffff", fur2="#ffffff", ear="#f1ecff", ears="pointy", trim=CYAN, ball=PINK, mark="fluff", acc="scarf:#5ee6f0"),
    13: dict(name="Frank", fur="#a8643a", fur2="#d99a6a", ear="#7b4526", ears="longfloppy", trim=ORANGE, ball=GREEN, mark=None),
    14: dict(name="Boxer", fur="#d08a4e", fur2="#4d3f4f", ear="#a86a3a", ears="floppy", trim=GREEN, ball=RED, mark="blaze", acc="headphones:#7ddc6a"),
    15: dict(name="Lilac", fur="#b79cff", fur2="#e7dcff", ear="#9077e6", ears="pointy", trim=PINK, ball=YELLOW, mark="spots", acc="flower:#ffd84a"),
    16: dict(name="Frost", fur="#8fd8ff", fur2="#e6f8ff", ear="#62b8ea", ears="pointy", trim=BLUE, ball=WHITE, mark=None, acc="scarf:#4fa8ff"),
    17: dict(name="Sunny", fur="#ffd46b", fur2="#fff3c4", ear="#f0ae3c", ears="floppy", trim=RED, ball=YELLOW, mark="star", acc="crown:#ffd84a"),
    18: dict(name="Minty", fur="#8ff0c0", fur2="#e5fff2", ear="#5cd49c", ears="round", trim=PURPLE, ball=PINK, mark=None, acc="bow:#ff9f2e"),
    19: dict(name="Cocoa", fur="#7a4a35", fur2="#c18b6a", ear="#5a3424", ears="floppy", trim=CYAN, ball=ORANGE, mark="patch", acc="headphones:#ff9f2e"),
    20: dict(name="Cosmo", fur="#6b5bd6", fur2="#a99cff", ear="#4d3fb0", ears="bigpointy", trim=YELLOW, ball=CYAN, mark="stars", acc="crown:#5ee6f0"),
}

WALK = [dict(leg=5, bob=0, arm=25, tail=12), dict(leg=0, bob=-1.6, arm=0, tail=0),
        dict(leg=-5, bob=0, arm=-25, tail=-12), dict(leg=0, bob=-1.6, arm=0, tail=0)]


def stroke_path(d, colour, w):
    """A thick line with the soft outline (tails, antennas)."""
    return ('<path d="%s" fill="none" stroke="%s" stroke-width="%.1f" stroke-linecap="round"/>'
            '<path d="%s" fill="none" stroke="%s" stroke-width="%.1f" stroke-linecap="round"/>'
            % (d, INK, w + 3.5, d, colour, w))


def eye(x, y, state):
    if state == "open":
        return ('<ellipse cx="%.1f" cy="%.1f" rx="3.2" ry="4.2" fill="%s"/>'
                '<circle cx="%.1f" cy="%.1f" r="1.3" fill="%s"/>' % (x, y, INK, x + 1, y - 1.6, WHITE))
    if state == "closed":
        return '<path d="M%.1f,%.1f q3.5,2.8 7,0" fill="none" %s/>' % (x - 3.5, y, ol(2))
    if state == "happy":
        return '<path d="M%.1f,%.1f q3.5,-4.5 7,0" fill="none" %s/>' % (x - 3.5, y + 1, ol(2))
    # dizzy crosses
    return ('<path d="M%.1f,%.1f l6,6 M%.1f,%.1f l-6,6" fill="none" %s/>'
            % (x - 3, y - 3, x + 3, y - 3, ol(2.2)))


def ears_side(d, front):
    e, s = d["ear"], d["ears"]
    inner = shade(PINK, 1.3)
    if s in ("floppy", "longfloppy", "tipped"):
        ry = 15 if s == "longfloppy" else 11.5
        if not front:
            return '<ellipse cx="42" cy="31" rx="6" ry="%.1f" fill="%s" transform="rotate(28 42 28)" %s/>' % (ry, shade(e, 0.85), ol())
        tip = ""
        if s == "tipped":
            return ('<path d="M42,30 L50,15 L58,28 Z" fill="%s" %s/><path d="M48,19 L55,22 L51,14 Z" fill="%s"/>'
                    % (e, ol(), WHITE))
        return '<ellipse cx="46" cy="%.1f" rx="6.5" ry="%.1f" fill="%s" transform="rotate(18 46 28)" %s/>%s' % (
            28 + ry * 0.7, ry, e, ol(), tip)
    if s in ("pointy", "bigpointy"):
        h = 18 if s == "bigpointy" else 13
        if not front:
            return '<path d="M38,30 L40,%d L50,24 Z" fill="%s" %s/>' % (26 - h, shade(e, 0.85), ol())
        return ('<path d="M46,26 L52,%d L61,23 Z" fill="%s" %s/><path d="M50,24 L53,%d L57,23 Z" fill="%s"/>'
                % (24 - h, e, ol(), 28 - h, inner))
    if s == "round":
        if not front:
            return '<circle cx="41" cy="25" r="6.5" fill="%s" %s/>' % (shade(e, 0.85), ol())
        return '<circle cx="52" cy="22" r="6.5" fill="%s" %s/><circle cx="52" cy="22" r="3" fill="%s"/>' % (e, ol(), inner)
    # puffy poodle ears and top knot
    if not front:
        return '<circle cx="40" cy="40" r="8" fill="%s" %s/>' % (shade(e, 0.9), ol())
    return ('<circle cx="45" cy="44" r="8.5" fill="%s" %s/><circle cx="43" cy="36" r="6.5" fill="%s" %s/>'
            '<circle cx="56" cy="22" r="7" fill="%s" %s/>' % (e, ol(), e, ol(), e, ol()))


def marking(d):
    m, f = d["mark"], d["fur"]
    if m == "spots":
        c = d["ear"]
        return ('<circle cx="48" cy="30" r="3.5" fill="%s"/><circle cx="45" cy="47" r="2.8" fill="%s"/>'
                '<circle cx="60" cy="26" r="2.2" fill="%s"/>' % (c, c, c))
    if m == "mask":
        return '<path d="M58,28 Q66,22 74,32 Q72,44 62,46 Q57,38 58,28 Z" fill="%s"/>' % WHITE
    if m == "blaze":
        return '<path d="M64,22 Q68,30 70,40 L62,42 Q62,30 64,22 Z" fill="%s"/>' % d["fur2"]
    if m == "patch":
        return '<circle cx="63" cy="36" r="7.5" fill="%s"/>' % shade(f, 0.7)
    if m == "star":
        return '<path d="%s" fill="%s" opacity="0.9"/>' % (star_path(46, 32, 5.5, 2.4), ORANGE)
    if m == "stars":
        return sparkle(47, 30, 4.5, YELLOW) + sparkle(44, 46, 3, WHITE)
    if m == "fluff":
        return '<path d="M38,44 q3,6 8,4 q2,6 8,3" fill="none" %s/>' % ol(1.6, shade(INK, 1.5))
    return ""


def accessory(d, where):
    """Per-dog accessories so the team members differ in shape, not only in colour."""
    kind, _, col = d.get("acc", "").partition(":")
    if not kind:
        return ""
    if where == "neck" and kind == "scarf":
        return ('<path d="M40,58 Q54,66 68,58 L68,64 Q54,72 40,64 Z" fill="%s" %s/>'
                '<path d="M42,62 Q32,64 26,72 L32,76 Q38,68 46,66 Z" fill="%s" %s/>' % (col, ol(2), shade(col, 0.85), ol(2)))
    if where == "neck" and kind == "bandana":
        return '<path d="M44,58 Q56,64 68,58 L60,72 Z" fill="%s" %s/><circle cx="57" cy="63" r="1.6" fill="%s"/>' % (
            col, ol(2), WHITE)
    if where == "head" and kind == "bow":
        return ('<path d="M56,21 L48,15 L49,27 Z M56,21 L64,15 L63,27 Z" fill="%s" %s/><circle cx="56" cy="21" r="3" fill="%s" %s/>'
                % (col, ol(1.8), shade(col, 0.85), ol(1.6)))
    if where == "head" and kind == "glasses":
        return ('<circle cx="64" cy="34" r="6.5" fill="%s" fill-opacity="0.35" stroke="%s" stroke-width="2.2"/>'
                '<path d="M57.5,33 L48,31" stroke="%s" stroke-width="2"/>' % (WHITE, col, col))
    if where == "head" and kind == "flower":
        petals = "".join('<circle cx="%.1f" cy="%.1f" r="3.2" fill="%s" %s/>' % (
            48 + 4.2 * c, 22 + 4.2 * s_, col, ol(1.4)) for c, s_ in ((1, 0), (0.31, 0.95), (-0.81, 0.59), (-0.81, -0.59), (0.31, -0.95)))
        return petals + '<circle cx="48" cy="22" r="2.6" fill="%s" %s/>' % (WHITE, ol(1.2))
    if where == "head" and kind == "headphones":
        return ('<path d="M40,36 Q42,16 60,18" fill="none" stroke="%s" stroke-width="3.5" stroke-linecap="round"/>'
                '<rect x="43" y="32" width="9" height="13" rx="4.5" fill="%s" %s/>' % (col, col, ol(2)))
    if where == "head" and kind == "crown":
        return ('<path d="M46,24 L46,14 L51,19 L55,11 L59,19 L64,14 L64,24 Z" fill="%s" %s/>'
                '<circle cx="55" cy="20" r="1.8" fill="%s"/>' % (col, ol(1.8), PINK))
    return ""


def head_side(d, eyes="open", mouth="smile"):
    f, f2 = d["fur"], d["fur2"]
    parts = [ears_side(d, False),
             '<circle cx="56" cy="38" r="19" fill="%s" %s/>' % (f, ol()),
             marking(d)]
    parts.append('<ellipse cx="70" cy="45" rx="11" ry="8" fill="%s" %s/>' % (f2, ol()))
    parts.append('<ellipse cx="80" cy="41.5" rx="4.2" ry="3.2" fill="%s"/><circle cx="79" cy="40.5" r="1.1" fill="%s"/>'
                 % (INK, WHITE))
    parts.append(eye(64, 34, eyes))
    parts.append('<ellipse cx="58" cy="46" rx="4" ry="2.4" fill="%s" opacity="0.55"/>' % PINK)
    if mouth == "smile":
        parts.append('<path d="M69,50 q4,3.5 8,-0.5" fill="none" %s/>' % ol(1.8))
    elif mouth == "open":
        parts.append('<ellipse cx="73" cy="52" rx="5" ry="4.5" fill="#c2455a" %s/>'
                     '<ellipse cx="73" cy="54.5" rx="3" ry="1.8" fill="%s"/>' % (ol(1.8), PINK))
    elif mouth == "wobble":
        parts.append('<path d="M67,52 q2,-2 4,0 q2,2 4,0 q2,-2 4,0" fill="none" %s/>' % ol(1.8))
    elif mouth == "puff":
        parts.append('<ellipse cx="68" cy="49" rx="6" ry="4.5" fill="%s" %s/>' % (shade(f2, 1.1), ol(1.5)))
        parts.append('<path d="M73,51 q3,2 6,0" fill="none" %s/>' % ol(1.6))
    parts.append(ears_side(d, True))
    parts.append(accessory(d, "head"))
    return "".join(parts)


def helmet(cx, cy, ball, lean=0):
    return ('<circle cx="%.1f" cy="%.1f" r="27" fill="%s" fill-opacity="0.16" stroke="%s" stroke-width="4.5" stroke-opacity="0.85"/>'
            '<circle cx="%.1f" cy="%.1f" r="27" fill="none" stroke="%s" stroke-width="2" stroke-opacity="0.95"/>'
            '<path d="M%.1f,%.1f A20,20 0 0 1 %.1f,%.1f" fill="none" stroke="%s" stroke-width="3.2" stroke-linecap="round" opacity="0.85"/>'
            '%s<circle cx="%.1f" cy="%.1f" r="3.4" fill="%s" %s/>'
            % (cx, cy, GLASS, INK, cx, cy, GLASS, cx - 17, cy - 5, cx - 5, cy - 19, WHITE,
               stroke_path("M%.1f,%.1f L%.1f,%.1f" % (cx, cy - 27, cx + 4 + lean, cy - 36), "#d9defa", 1.8),
               cx + 4 + lean, cy - 36, ball, ol(1.8)))


def leg(cx, trim, suit_shade):
    return ('<rect x="%.1f" y="79" width="12" height="14" rx="5.5" fill="%s" %s/>'
            '<ellipse cx="%.1f" cy="93" rx="7.5" ry="4.5" fill="%s" %s/>' % (cx - 6, suit_shade, ol(), cx + 1.5, trim, ol()))


def arm(cx, cy, angle, trim, colour=SUIT):
    return ('<g transform="rotate(%.1f %.1f %.1f)"><rect x="%.1f" y="%.1f" width="9.5" height="16" rx="4.75" fill="%s" %s/>'
            '<circle cx="%.1f" cy="%.1f" r="5" fill="%s" %s/></g>'
            % (angle, cx, cy, cx - 4.75, cy - 2, colour, ol(), cx, cy + 14, trim, ol()))


def dog_side(d, leg_d=0, bob=0, arm_a=0, tail=0, rot=0, eyes="open", mouth="smile", squash=1.0):
    t, b = d["trim"], d["ball"]
    p = ['<g transform="translate(0 %.1f) rotate(%.1f 50 62) translate(50 96) scale(1 %.3f) translate(-50 -96)">'
         % (bob, rot, squash)]
    p.append('<g transform="rotate(%.1f 30 74)">%s</g>' % (tail, stroke_path("M31,75 Q20,74 19,62", d["fur"], 6)))
    p.append('<rect x="19" y="55" width="15" height="25" rx="5" fill="%s" %s/>' % (t, ol()))
    p.append('<rect x="22" y="59" width="9" height="5" rx="2" fill="%s" opacity="0.8"/>' % WHITE)
    p.append(arm(44, 64, arm_a * -0.8 + 10, shade(t, 0.85), shade(SUIT, 0.9)))
    p.append(leg(41 - leg_d, shade(t, 0.85), shade(SUIT, 0.88)))
    p.append('<ellipse cx="48" cy="72" rx="20" ry="15.5" fill="%s" %s/>' % (SUIT, ol()))
    p.append('<path d="M29,76 Q48,84 67,76" fill="none" stroke="%s" stroke-width="4"/>' % t)
    p.append('<circle cx="58" cy="69" r="4" fill="%s" %s/>' % (b, ol(1.6)))
    p.append(leg(57 + leg_d, t, SUIT))
    p.append('<ellipse cx="53" cy="61" rx="15" ry="4.5" fill="%s" %s/>' % (shade(t, 0.9), ol(2)))
    p.append(accessory(d, "neck"))
    p.append(head_side(d, eyes, mouth))
    p.append(helmet(56, 38, b, lean=-tail * 0.15))
    p.append(arm(52, 64, arm_a + 10, t))
    p.append("</g>")
    return "".join(p)


def ears_back(d):
    e, s = d["ear"], d["ears"]
    if s in ("floppy", "longfloppy"):
        ry = 15 if s == "longfloppy" else 11.5
        return ('<ellipse cx="33" cy="%.1f" rx="6" ry="%.1f" fill="%s" transform="rotate(15 33 30)" %s/>'
                '<ellipse cx="67" cy="%.1f" rx="6" ry="%.1f" fill="%s" transform="rotate(-15 67 30)" %s/>'
                % (30 + ry * 0.6, ry, e, ol(), 30 + ry * 0.6, ry, e, ol()))
    if s in ("pointy", "bigpointy", "tipped"):
        h = 18 if s == "bigpointy" else 13
        return ('<path d="M33,30 L35,%d L45,23 Z" fill="%s" %s/><path d="M67,30 L65,%d L55,23 Z" fill="%s" %s/>'
                % (24 - h, e, ol(), 24 - h, e, ol()))
    if s == "round":
        return '<circle cx="37" cy="24" r="6.5" fill="%s" %s/><circle cx="63" cy="24" r="6.5" fill="%s" %s/>' % (e, ol(), e, ol())
    return ('<circle cx="33" cy="42" r="8.5" fill="%s" %s/><circle cx="67" cy="42" r="8.5" fill="%s" %s/>'
            '<circle cx="50" cy="21" r="7" fill="%s" %s/>' % (e, ol(), e, ol(), e, ol()))


def dog_back(d, phase):
    """Climbing, seen from behind: arms and legs alternate as the dog pulls itself up the line."""
    t, b = d["trim"], d["ball"]
    up = [14, 0, -14, 0][phase]
    bob = [0, -1.5, 0, -1.5][phase]
    p = ['<g transform="translate(0 %.1f)">' % bob]
    p.append('<g transform="rotate(%.1f 50 84)">%s</g>' % (up, stroke_path("M50,84 Q52,92 58,94", d["fur"], 5.5)))
    p.append(leg(41, t, SUIT).replace('y="79"', 'y="%.1f"' % (79 - max(0, up) * 0.4)).replace('cy="93"', 'cy="%.1f"' % (93 - max(0, up) * 0.4)))
    p.append(leg(59, t, SUIT).replace('y="79"', 'y="%.1f"' % (79 - max(0, -up) * 0.4)).replace('cy="93"', 'cy="%.1f"' % (93 - max(0, -up) * 0.4)))
    p.append('<ellipse cx="50" cy="71" rx="19" ry="15.5" fill="%s" %s/>' % (SUIT, ol()))
    p.append('<path d="M31,76 Q50,84 69,76" fill="none" stroke="%s" stroke-width="4"/>' % t)
    p.append(ears_back(d))
    p.append('<circle cx="50" cy="39" r="19" fill="%s" %s/>' % (d["fur"], ol()))
    p.append('<path d="M40,48 Q50,54 60,48" fill="none" %s/>' % ol(1.5, shade(d["fur"], 0.75)))
    kind, _, acol = d.get("acc", "").partition(":")
    if kind == "bow":
        p.append('<path d="M50,21 L42,15 L43,27 Z M50,21 L58,15 L57,27 Z" fill="%s" %s/><circle cx="50" cy="21" r="3" fill="%s" %s/>'
                 % (acol, ol(1.8), shade(acol, 0.85), ol(1.6)))
    if kind == "crown":
        p.append('<path d="M41,24 L41,14 L46,19 L50,11 L54,19 L59,14 L59,24 Z" fill="%s" %s/>' % (acol, ol(1.8)))
    p.append(helmet(50, 39, b))
    p.append('<ellipse cx="50" cy="61" rx="14" ry="4.5" fill="%s" %s/>' % (shade(t, 0.9), ol(2)))
    if kind in ("scarf", "bandana"):
        p.append('<path d="M36,59 Q50,66 64,59 L64,65 Q50,72 36,65 Z" fill="%s" %s/>' % (acol, ol(2)))
    p.append('<rect x="41" y="57" width="18" height="24" rx="5" fill="%s" %s/>' % (t, ol()))
    p.append('<circle cx="50" cy="64" r="3" fill="%s" %s/>' % (b, ol(1.4)))
    # arms reach up the line: one high, one low
    p.append(arm(34, 62, 160 + up * 1.4, t))
    p.append(arm(66, 62, -160 + up * 1.4, t))
    p.append("</g>")
    return "".join(p)


def dizzy_stars(phase):
    a = [0, 1][phase]
    pts = [(30, 14), (74, 8)] if a == 0 else [(40, 6), (80, 18)]
    return "".join('<path d="%s" fill="%s" %s/>' % (star_path(x, y, 6, 2.6), YELLOW, ol(1.5)) for x, y in pts)


def frames(d):
    f = {}
    for i, w in enumerate(WALK):
        f["walk_%d" % (i + 1)] = dog_side(d, leg_d=w["leg"], bob=w["bob"], arm_a=w["arm"], tail=w["tail"])
    for i in range(4):
        f["climb_%d" % (i + 1)] = dog_back(d, i)
    f["idle_1"] = dog_side(d, tail=8)
    f["idle_2"] = dog_side(d, tail=-6, squash=0.97, bob=0.3)
    f["idle_3"] = dog_side(d, tail=8, eyes="closed")
    f["die_1"] = dog_side(d, rot=-14, eyes="x", mouth="wobble", arm_a=-40) + dizzy_stars(0)
    f["die_2"] = dog_side(d, rot=14, eyes="x", mouth="wobble", arm_a=40, leg_d=4) + dizzy_stars(1)
    f["consume_1"] = dog_side(d, eyes="happy", mouth="open", arm_a=-30, bob=-1)
    f["consume_2"] = dog_side(d, eyes="happy", mouth="puff", arm_a=10)
    return f


def build(out):
    for did, d in DOGS.items():
        for name, body in frames(d).items():
            out.save("sheets/character%d/char%d_%s" % (did, did, name), 100, 100, body)
        # dog screens: the full picture of an unlocked dog, and the round icon of a locked one
        out.save("res/dog/dselect_dog%d_unlock" % did, 100, 100, dog_side(d, tail=8), scale=1.4)
        icon = ('<circle cx="48" cy="48" r="44" fill="#2e2570" %s/>'
                '<g transform="translate(-30 -4) scale(1.4)" opacity="0.9">%s</g>'
                '<text x="48" y="62" font-family="Comfortaa" font-weight="bold" font-size="40" fill="%s" '
                'text-anchor="middle" opacity="0.9">?</text>'
                % (ol(3), silhouette(d), WHITE))
        out.save("res/dog/dselect_dog%d" % did, 96, 96, icon)
    build_icon(out)


def silhouette(d):
    body = head_side(d)
    return '<g fill="#5a4fa0" stroke="#5a4fa0">%s</g>' % body.replace('fill="', 'data-f="').replace(
        'stroke="', 'data-s="')


def build_icon(out):
    """The app and window icon: dog 1's helmeted head on a round space badge."""
    from .svg import radial as _radial
    defs = _radial("bgi", [("0", "#3a2f86", 1), ("1", "#1b1446", 1)])
    d = DOGS[1]
    b = ('<circle cx="64" cy="64" r="60" fill="url(#bgi)" %s/>' % ol(4)
         + sparkle(28, 30, 7) + sparkle(100, 96, 5) + sparkle(104, 30, 4)
         + '<g transform="translate(-3.2 20.4) scale(1.2)">%s%s</g>' % (head_side(d), helmet(56, 38, d["ball"])))
    out.save("res/app_icon", 128, 128, b, defs, scale=2.0)
