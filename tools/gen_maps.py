#!/usr/bin/python3
"""Writes the map data files (assets/level/map%d.dat) from the designs below.

Every map is one 600-unit stretch of the ladder. Coordinates follow the map file: x is the offset from
vertical line 0 (x = 25 on screen), so the four vertical lines sit at x = 0, 90, 180 and 270; y is the
height above the bottom of the stretch. A design lists:

  lines    L(type, xLine, y): a horizontal line from vertical line xLine to xLine + 1. Type 1 is always
           built; of the lines sharing one type 2..6 the game builds one, picked at random each time.
  enemies  E(name, x, y), or on_line(name, line) to stand it on a line (it walks along it), or
           on_vert(name, k, y) to put it on vertical line k (it follows the ladder).
  items    stars (trails), potions and capsule places.

Run: /usr/bin/python3 tools/gen_maps.py [OUT_DIR]   (default assets/level). Deterministic.
"""
import os
import sys

# Monster IDs of json/enemy.json by nickname.
MONSTER = {
    "ghost": 1, "robot": 2, "blob": 3, "bat": 4, "shade": 5, "saucer": 6, "drop": 7, "meteor": 8,
    "alien": 9, "urchin": 10, "jelly": 11, "drone": 12, "chomper": 13,
}
STAR, POTION, CAPSULE = 200, 201, 202
VX = [0, 90, 180, 270]


class L:
    def __init__(self, type_, xline, y):
        assert 0 <= xline <= 2 and 0 < y < 600, (xline, y)
        self.type, self.xline, self.y = type_, xline, y


# Fliers pick their heading at random; kept off the edges so either way they cross the ladder.
FLIERS = {"bat", "saucer", "jelly", "drone"}


def E(name, x, y):
    if name in FLIERS:
        x = min(max(x, 45), 225)
    return (MONSTER[name], int(x), int(y))


def on_line(name, line, frac=0.5):
    """An enemy standing on `line` (same y, strictly between its vertical lines)."""
    return E(name, VX[line.xline] + 90 * frac, line.y)


def on_vert(name, k, y):
    return E(name, VX[k], y)


def stars_v(k, y0, y1, step=45):
    """A trail up vertical line k."""
    return [(STAR, VX[k], y) for y in range(y0, y1 + 1, step)]


def stars_slope(k, y0, y1, n=4):
    """A trail along the slope a player would draw from line k at y0 to line k+1 (or k-1) at y1.

    k may be given as (from, to)."""
    a, b = k if isinstance(k, tuple) else (k, k + 1)
    out = []
    for i in range(1, n + 1):
        t = i / (n + 1)
        out.append((STAR, round(VX[a] + (VX[b] - VX[a]) * t), round(y0 + (y1 - y0) * t)))
    return out


def stars_h(line, n=3):
    """Stars along a horizontal line, where a walker crosses."""
    return [(STAR, VX[line.xline] + round(90 * (i + 1) / (n + 1)), line.y) for i in range(n)]


def stars_arc(cx, cy, r=40, n=6):
    """A little ring of stars floating between lines (bait for a clever slope)."""
    import math
    return [(STAR, round(cx + r * math.cos(2 * math.pi * i / n)), round(cy + r * math.sin(2 * math.pi * i / n)))
            for i in range(n)]


def potion(x, y):
    return (POTION, int(x), int(y))


def capsule(x, y):
    """A capsule place, moved onto the nearest vertical line (ties go left): the dog climbs into it
    without a perfectly aimed slope, since only one place of a stretch gets the capsule."""
    x = min(VX, key=lambda vx: (abs(vx - x), vx))
    return (CAPSULE, int(x), int(y))


MAPS = {}


def design(map_id, name, lines=(), enemies=(), items=()):
    assert map_id not in MAPS, map_id
    MAPS[map_id] = (name, list(lines), list(enemies), [i for group in items for i in
                                                      (group if isinstance(group, list) else [group])])


# ---------------------------------------------------------------------------------------------------
# Map 0: the fallback stretch (used when no cycle is configured): calm, a few stars.
a = L(1, 1, 300)
design(0, "calm", [L(1, 0, 150), a, L(1, 2, 450)], [], [stars_v(1, 60, 240, 60), stars_h(a), stars_v(2, 360, 540, 60)])

# Tutorial map 10001: the dog starts on line 1 at y 100 and is asked to draw a slope from line 1
# (y about 280) to line 2 (y about 360). A ghost waits on line 1 above, stars reward the slope.
design(10001, "tutorial",
       [L(1, 2, 560)],
       [E("urchin", 90, 470)],
       [stars_v(1, 150, 240, 45), stars_slope(1, 280, 360, 3), stars_v(2, 400, 540, 35), potion(270, 590)])

# ---------------------------------------------------------------------------------------------------
# Section 1 (maps 1-8): first steps. Few, slow monsters; long star trails that teach slopes.
a, b = L(1, 1, 200), L(1, 0, 420)
design(1, "first-rungs", [L(1, 0, 80), a, b, L(2, 2, 330), L(2, 2, 360)],
       [on_vert("urchin", 2, 520)],
       [stars_v(0, 100, 190, 45), stars_h(a), stars_v(2, 230, 320, 45), stars_h(b), potion(90, 560)])

a, b = L(1, 2, 150), L(1, 1, 380)
design(2, "zig", [a, L(3, 0, 260), L(3, 0, 300), b, L(1, 0, 520)],
       [on_line("blob", b)],
       [stars_v(1, 40, 140, 50), stars_slope(1, 180, 280), stars_v(3, 200, 350, 50), capsule(225, 470),
        stars_v(0, 420, 510, 45)])

a = L(1, 1, 270)
design(3, "ghost-hello", [L(1, 0, 120), a, L(1, 2, 480), L(2, 0, 400), L(2, 1, 420)],
       [on_vert("ghost", 1, 560)],
       [stars_v(0, 30, 110, 40), stars_h(a, 4), stars_slope((2, 3), 300, 380), stars_v(3, 400, 580, 45)])

design(4, "star-ladder", [L(1, 0, 100), L(1, 2, 100), L(2, 1, 300), L(2, 1, 340), L(1, 0, 500), L(1, 2, 500)],
       [on_vert("urchin", 0, 400)],
       [stars_v(1, 130, 280, 50), stars_v(2, 130, 280, 50), stars_slope(1, 380, 460), stars_v(3, 380, 470, 45),
        capsule(135, 560)])

a = L(1, 1, 320)
design(5, "sleepy-blob", [L(1, 2, 90), L(1, 0, 200), a, L(3, 2, 470), L(3, 0, 470)],
       [on_line("blob", a, 0.3), on_vert("ghost", 3, 540)],
       [stars_slope(0, 40, 120), stars_v(1, 220, 300, 40), stars_v(2, 340, 440, 50), potion(45, 560)])

a, b = L(1, 0, 160), L(1, 2, 330)
design(6, "two-paths", [a, b, L(4, 1, 240), L(4, 1, 450), L(4, 1, 500)],
       [E("jelly", 135, 380)],
       [stars_h(a), stars_h(b), stars_v(0, 200, 380, 60), stars_v(3, 360, 540, 60), capsule(135, 560)])

design(7, "slope-school", [L(1, 0, 60), L(1, 2, 300), L(2, 1, 520), L(2, 1, 480)],
       [on_vert("urchin", 1, 250), on_vert("urchin", 2, 420)],
       [stars_slope(1, 120, 200), stars_slope((2, 1), 330, 400), stars_v(3, 320, 440, 40), potion(180, 560)])

a = L(1, 1, 420)
design(8, "lazy-ghosts", [L(1, 0, 110), L(1, 2, 250), a, L(5, 0, 540), L(5, 2, 540)],
       [on_vert("ghost", 0, 380), on_line("robot", a)],
       [stars_v(1, 40, 230, 45), stars_v(3, 280, 400, 40), stars_arc(135, 500, 35, 5), capsule(45, 280)])

# ---------------------------------------------------------------------------------------------------
# Section 2 (maps 11-18): walkers and the first fliers; meteors announce themselves.
a, b = L(1, 1, 180), L(1, 2, 400)
design(11, "robot-patrol", [L(1, 0, 60), a, L(2, 0, 300), L(2, 0, 330), b, L(1, 0, 530)],
       [on_line("robot", a), on_line("robot", b, 0.3), on_vert("ghost", 0, 460)],
       [stars_v(2, 200, 380, 45), stars_slope(0, 420, 500), stars_h(b), potion(135, 560)])

design(12, "bat-cave", [L(1, 0, 150), L(1, 2, 150), L(3, 1, 320), L(3, 1, 360), L(1, 0, 480)],
       [E("bat", 40, 260), E("bat", 230, 430)],
       [stars_v(1, 180, 300, 40), stars_v(2, 180, 300, 40), stars_slope((3, 2), 380, 470), capsule(135, 560)])

design(13, "meteor-shower", [L(1, 1, 120), L(2, 0, 260), L(2, 2, 260), L(1, 1, 420)],
       [E("meteor", 45, 560), E("meteor", 225, 590)],
       [stars_v(0, 140, 250, 55), stars_v(3, 140, 250, 55), stars_h(L(1, 1, 420)), potion(180, 340),
        stars_v(1, 460, 580, 40)])

a = L(1, 0, 340)
design(14, "ghost-lane", [L(1, 2, 100), L(1, 1, 220), a, L(4, 2, 470), L(4, 1, 500)],
       [on_vert("ghost", 1, 420), on_vert("ghost", 3, 560), on_line("blob", a, 0.6)],
       [stars_v(3, 130, 200, 35), stars_slope((1, 0), 250, 320), stars_v(0, 360, 560, 50), capsule(225, 300)])

design(15, "crossing-bats", [L(1, 0, 90), L(1, 2, 200), L(1, 1, 330), L(2, 0, 470), L(2, 2, 470)],
       [E("bat", 20, 280), E("bat", 250, 400), on_vert("urchin", 1, 540)],
       [stars_v(1, 100, 190, 45), stars_v(3, 230, 320, 45), stars_arc(135, 430, 30, 6), potion(45, 560)])

design(16, "shade-trick", [L(1, 1, 140), L(1, 0, 300), L(1, 2, 300), L(3, 1, 460), L(3, 1, 500)],
       [on_vert("shade", 2, 520), on_vert("ghost", 0, 560)],
       [stars_slope(1, 40, 120, 3), stars_v(1, 170, 290, 40), stars_v(2, 330, 440, 35), capsule(270, 420)])

a = L(1, 2, 260)
design(17, "jelly-float", [L(1, 0, 130), a, L(4, 1, 400), L(4, 0, 420), L(1, 2, 540)],
       [E("jelly", 45, 250), E("jelly", 225, 380), on_line("robot", a)],
       [stars_h(a, 4), stars_v(1, 160, 380, 55), stars_slope((3, 2), 420, 520), potion(135, 470)])

design(18, "alien-nest", [L(1, 1, 100), L(1, 0, 250), L(1, 2, 250), L(2, 1, 430), L(2, 1, 470)],
       [on_vert("alien", 1, 360), on_vert("alien", 2, 540), E("bat", 60, 500)],
       [stars_v(0, 120, 240, 40), stars_v(3, 120, 240, 40), stars_slope(0, 280, 360), capsule(180, 300),
        potion(270, 560)])

# ---------------------------------------------------------------------------------------------------
# Section 3 (maps 21-28): droppers, drones and chompers; potions where the lines run out.
design(21, "saucer-run", [L(1, 0, 120), L(1, 2, 200), L(1, 1, 350), L(2, 0, 480), L(2, 2, 480)],
       [E("saucer", 0, 560), on_vert("ghost", 3, 420)],
       [stars_v(1, 140, 340, 50), stars_slope((2, 3), 380, 460), potion(45, 300), capsule(135, 520)])

design(22, "drone-alley", [L(1, 1, 90), L(1, 0, 230), L(1, 2, 370), L(3, 1, 500), L(3, 0, 520)],
       [E("drone", 10, 300), E("drone", 260, 460)],
       [stars_v(2, 110, 220, 35), stars_v(0, 250, 360, 35), stars_slope(1, 400, 480), potion(225, 560)])

a = L(1, 1, 260)
design(23, "chomper-climb", [L(1, 0, 80), a, L(1, 2, 430), L(5, 0, 540), L(5, 1, 560)],
       [on_vert("chomper", 1, 560), on_line("robot", a, 0.4), on_vert("urchin", 3, 330)],
       [stars_slope(1, 100, 180), stars_v(2, 200, 250, 50), stars_h(a), potion(0, 420), capsule(270, 500)])

design(24, "meteor-alley", [L(1, 0, 100), L(1, 2, 100), L(2, 1, 280), L(2, 1, 320), L(1, 0, 460), L(1, 2, 460)],
       [E("meteor", 135, 540), E("meteor", 0, 570), E("meteor", 270, 600)],
       [stars_v(1, 130, 270, 35), stars_v(2, 340, 450, 35), potion(135, 400), capsule(45, 540)])

design(25, "shade-stairs", [L(1, 0, 90), L(1, 1, 190), L(1, 2, 290), L(4, 1, 420), L(4, 0, 440), L(4, 2, 440)],
       [on_vert("shade", 0, 300), on_vert("shade", 3, 520), E("bat", 200, 360)],
       [stars_v(1, 110, 180, 35), stars_v(2, 210, 280, 35), stars_v(3, 310, 420, 55), potion(135, 520)])

design(26, "double-drop", [L(1, 1, 140), L(1, 0, 320), L(1, 2, 320), L(3, 1, 480), L(3, 1, 510)],
       [E("saucer", 270, 500), E("jelly", 135, 260)],
       [stars_slope((1, 0), 160, 240), stars_v(3, 150, 310, 40), potion(270, 420), capsule(90, 560)])

a, b = L(1, 0, 210), L(1, 2, 210)
design(27, "robot-bridge", [L(1, 1, 80), a, b, L(2, 1, 400), L(2, 1, 440), L(1, 0, 540)],
       [on_line("robot", a), on_line("robot", b), on_vert("chomper", 2, 580)],
       [stars_h(a), stars_h(b), stars_v(1, 240, 380, 35), stars_slope(0, 460, 530, 3), potion(270, 500)])

design(28, "alien-ambush", [L(1, 2, 120), L(1, 0, 240), L(1, 1, 380), L(6, 2, 500), L(6, 0, 520)],
       [on_vert("alien", 0, 420), on_vert("alien", 3, 360), E("drone", 0, 560)],
       [stars_v(3, 140, 320, 45), stars_v(1, 260, 370, 35), stars_slope(2, 410, 480), potion(45, 160),
        capsule(180, 560)])

# ---------------------------------------------------------------------------------------------------
# Section 4 (maps 31-38): everything at once, fast.
design(31, "storm", [L(1, 0, 100), L(1, 2, 180), L(1, 1, 300), L(2, 0, 440), L(2, 2, 440)],
       [E("meteor", 45, 580), E("bat", 250, 260), on_vert("chomper", 3, 560)],
       [stars_v(1, 120, 290, 40), stars_slope(1, 330, 410), potion(0, 500), capsule(225, 520)])

design(32, "gauntlet", [L(1, 1, 80), L(1, 0, 200), L(1, 2, 200), L(1, 1, 340), L(3, 0, 470), L(3, 2, 490)],
       [on_vert("ghost", 0, 320), on_vert("ghost", 3, 420), E("drone", 260, 280), on_vert("urchin", 1, 560)],
       [stars_v(2, 100, 190, 30), stars_v(2, 360, 460, 35), potion(135, 420), capsule(45, 560)])

design(33, "drop-zone", [L(1, 0, 150), L(1, 2, 150), L(4, 1, 300), L(4, 1, 340), L(1, 0, 460), L(1, 2, 460)],
       [E("saucer", 0, 480), E("saucer", 270, 560), E("jelly", 135, 400)],
       [stars_v(1, 170, 290, 40), stars_v(2, 360, 450, 30), potion(270, 300), capsule(135, 560)])

a = L(1, 1, 250)
design(34, "chomper-pack", [L(1, 0, 110), a, L(1, 2, 380), L(2, 0, 500), L(2, 1, 520)],
       [on_vert("chomper", 0, 420), on_vert("chomper", 3, 560), on_line("alien", a)],
       [stars_slope(1, 130, 210), stars_v(2, 270, 370, 35), stars_v(3, 400, 520, 40), potion(135, 580)])

design(35, "rush-hour", [L(1, 2, 90), L(1, 0, 190), L(1, 1, 290), L(1, 2, 390), L(5, 0, 500), L(5, 1, 520)],
       [E("drone", 0, 240), E("drone", 270, 440), E("bat", 135, 560), on_vert("shade", 1, 580)],
       [stars_v(3, 110, 380, 45), stars_v(0, 210, 280, 35), potion(180, 480), capsule(45, 420)])

design(36, "meteor-maze", [L(1, 1, 120), L(1, 0, 280), L(1, 2, 280), L(2, 1, 430), L(2, 0, 450), L(1, 2, 560)],
       [E("meteor", 0, 540), E("meteor", 180, 570), E("meteor", 90, 600), on_vert("urchin", 2, 360)],
       [stars_v(1, 150, 270, 40), stars_slope((3, 2), 300, 420), potion(270, 460), capsule(135, 520)])

design(37, "alien-tower", [L(1, 0, 80), L(1, 1, 170), L(1, 2, 260), L(1, 1, 350), L(1, 0, 440), L(3, 2, 530)],
       [on_vert("alien", 3, 340), on_vert("alien", 0, 540), on_vert("ghost", 2, 480)],
       [stars_v(1, 100, 160, 30), stars_v(2, 190, 250, 30), stars_v(3, 270, 330, 30), stars_v(1, 460, 560, 50),
        potion(45, 300)])

# Chompers drop down the middle lines while the dog climbs the outer ones. A chomper has no speed
# along a segment: it stays at the first segment end below it. So the upper row sits above both
# chompers and they drop to the middle bridge; with that row below them (at 420, as it was) both
# chompers sat on its ends and every line led into one of them.
design(38, "last-stand", [L(1, 0, 130), L(1, 2, 130), L(4, 1, 260), L(4, 1, 300), L(1, 0, 580), L(1, 2, 580)],
       [E("saucer", 135, 520), on_vert("chomper", 1, 560), on_vert("chomper", 2, 540), E("bat", 0, 360)],
       [stars_v(0, 150, 400, 50), stars_v(3, 150, 400, 50), potion(135, 200), capsule(225, 480)])

# ---------------------------------------------------------------------------------------------------
# Section 5 (maps 41-46): breathers between the hard stretches: stars, potions, capsules.
design(41, "star-garden", [L(1, 1, 150), L(1, 0, 300), L(1, 2, 450)],
       [on_vert("urchin", 3, 250)],
       [stars_v(2, 40, 140, 35), stars_h(L(1, 1, 150), 4), stars_v(1, 180, 290, 35), stars_slope(0, 320, 420),
        stars_v(3, 470, 580, 35), potion(45, 500), capsule(135, 380)])

design(42, "potion-stop", [L(1, 0, 100), L(1, 2, 240), L(2, 1, 380), L(2, 1, 420)],
       [E("jelly", 225, 500)],
       [potion(90, 60), stars_arc(135, 220, 40, 6), stars_v(3, 260, 400, 35), potion(0, 440), capsule(180, 560)])

design(43, "spiral", [L(1, 0, 90), L(1, 1, 190), L(1, 2, 290), L(1, 1, 390), L(1, 0, 490)],
       [],
       [stars_h(L(1, 0, 90)), stars_h(L(1, 1, 190)), stars_h(L(1, 2, 290)), stars_h(L(1, 1, 390)),
        stars_h(L(1, 0, 490)), capsule(270, 540)])

design(44, "quiet-orbit", [L(1, 1, 200), L(3, 0, 350), L(3, 2, 350), L(1, 1, 500)],
       [E("jelly", 45, 150)],
       [stars_v(1, 40, 190, 50), stars_v(2, 220, 330, 55), stars_arc(135, 420, 35, 6), potion(270, 560)])

design(45, "comet-tail", [L(1, 2, 130), L(1, 0, 260), L(2, 1, 400), L(2, 1, 430)],
       [on_vert("urchin", 1, 330)],
       [stars_slope(1, 40, 120, 3), stars_v(3, 150, 250, 35), stars_slope((1, 0), 280, 360, 3),
        stars_v(0, 380, 580, 40), capsule(225, 520)])

design(46, "lucky-paws", [L(1, 0, 180), L(1, 2, 180), L(1, 1, 380)],
       [],
       [stars_v(0, 30, 170, 35), stars_v(3, 30, 170, 35), stars_v(1, 210, 370, 40), stars_v(2, 210, 370, 40),
        stars_h(L(1, 1, 380), 4), potion(135, 520), capsule(45, 560)])

# ---------------------------------------------------------------------------------------------------
# Maps 20000-20004: the developer's showcase maps, one monster family each.
design(20000, "dev-walkers", [L(1, 1, 200), L(1, 0, 400)],
       [on_line("robot", L(1, 1, 200)), on_vert("ghost", 3, 500), on_vert("chomper", 0, 560)],
       [stars_v(2, 40, 190, 50), potion(135, 300)])
design(20001, "dev-fliers", [L(1, 0, 150), L(1, 2, 350)],
       [E("bat", 0, 250), E("drone", 270, 450), E("jelly", 135, 520)],
       [stars_v(1, 60, 300, 60), capsule(180, 560)])
design(20002, "dev-droppers", [L(1, 1, 250)],
       [E("saucer", 0, 500), E("meteor", 225, 600)],
       [stars_v(0, 60, 240, 60), potion(270, 400)])
design(20003, "dev-tricksters", [L(1, 0, 120), L(1, 2, 320)],
       [on_vert("shade", 1, 400), on_vert("alien", 2, 520), on_vert("urchin", 3, 200)],
       [stars_v(0, 150, 300, 50), capsule(90, 560)])
design(20004, "dev-capsules", [L(1, 1, 300)],
       [],
       [capsule(45, 150), capsule(225, 450), stars_v(1, 60, 280, 55), potion(180, 560)])


def write_map(path, map_id, name, lines, enemies, items):
    out = ["[Main]", "name=%s" % name, "id=%d" % map_id, "height=600", ""]
    out.append("[Line]")
    for i, ln in enumerate(lines, 1):
        prob = 100 if ln.type == 1 else 50
        out.append("id=%d type=%d xLine=%d y=%d prob=%d" % (i, ln.type, ln.xline, ln.y, prob))
    out.append("")
    if enemies:
        out.append("[Enemy]")
        for (t, x, y) in enemies:
            out.append("type=%d x=%d y=%d speed=0 res=0" % (t, x, y))
        out.append("")
    if items:
        out.append("[Item]")
        for (t, x, y) in sorted(items, key=lambda it: (it[2], it[1], it[0])):
            out.append("type=%d x=%d y=%d" % (t, x, y))
        out.append("")
    with open(path, "w") as f:
        f.write("\n".join(out))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "level")
    os.makedirs(out_dir, exist_ok=True)
    for map_id, (name, lines, enemies, items) in sorted(MAPS.items()):
        write_map(os.path.join(out_dir, "map%d.dat" % map_id), map_id, name, lines, enemies, items)
    print("gen_maps: %d maps in %s" % (len(MAPS), out_dir))


if __name__ == "__main__":
    main()
