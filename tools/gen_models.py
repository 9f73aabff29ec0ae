#!/usr/bin/python3
"""Writes the game's model scene files (docs/scene-format.md) from the sprite sheets' frames.

Models (assets/modelRes/):
  characterN.csb   every dog (N = animation ID 1..20): charSprite, hitbox, statusNode; walk, climb,
                   idle, die, consume, invisible
  monsterNN.csb    the 13 monsters, same children and animations
  item01.csb (potion), item02.csb (star), item_invur.csb, item_timestop.csb, item_slow.csb,
  item_missile1.csb (capsules), missile.csb: idle and consume
Effects and hints (assets/animation/):
  ui_alert.csb, status_shield.csb, status_magnet.csb ("active"), tapAnime.csb ("tap"),
  tutorial_*.csb ("active"), Space/SpaceObjectsLayer_P.csb (planet P's drifting space objects)

Model coordinates: the origin is the model's position, at the bottom centre of its frame (feet on the
line); the game draws models at 0.4 (dog) or 0.52 (monsters, items), so frames are at 2x. Hitboxes are
a little smaller than the drawing so that grazes do not count.

Run: /usr/bin/python3 tools/gen_models.py [ASSETS_DIR]   (default: assets). Deterministic.
"""
import json
import os
import sys

FPS = 60
DOG_COUNT = 20
MONSTER_COUNT = 13
PLANET_COUNT = 4
FONT = "Caviar_Dreams_Bold.ttf"


def key(frame, value, ease=None):
    k = {"frame": frame, "value": value}
    if ease:
        k["ease"] = ease
    return k


def track(node, prop, keys):
    return {"node": node, "property": prop, "keys": keys}


def scene(comment, root, sheets=None, timeline=None):
    doc = {"format": "zigwalk-scene", "version": 1, "comment": comment}
    if sheets:
        doc["spriteSheets"] = sheets
    doc["root"] = root
    if timeline:
        doc["timeline"] = timeline
    return doc


def frames_track(node, start, end, names, loop_back=True):
    """spriteFrame keys spread evenly over [start, end]."""
    step = (end - start + 1) / len(names)
    return [key(start + round(i * step), n + ".png") for i, n in enumerate(names)]


class Timeline:
    """Collects animations laid end to end and merges each property's keys into one track."""

    def __init__(self):
        self.frame = 0
        self.animations = []
        self.keys = {}  # (node, property) -> keys
        self.events = []

    def animation(self, name, length):
        start = self.frame
        self.animations.append({"name": name, "start": start, "end": start + length - 1})
        self.frame += length
        return start, start + length - 1

    def add(self, node, prop, keys):
        self.keys.setdefault((node, prop), []).extend(keys)

    def build(self):
        tracks = []
        for (node, prop), keys in self.keys.items():
            keys = sorted(keys, key=lambda k: k["frame"])
            tracks.append(track(node, prop, keys))
        tl = {"fps": FPS, "duration": self.frame - 1, "animations": self.animations, "tracks": tracks}
        if self.events:
            tl["events"] = self.events
        return tl


def steady(tl, node, prop, start, end, value):
    """Holds a property at its rest value through an animation (so poses never leak between them)."""
    tl.add(node, prop, [key(start, value), key(end, value)])


# --- characters and monsters -------------------------------------------------------------------------

def walker(name, sheet, frame_of, hitbox, status, comment, sprite_anchor=(0.5, 0.04)):
    """A dog or a monster: frame_of(action) gives the frame names of that action's cycle."""
    tl = Timeline()
    cs = "charSprite"
    rest = {"rotation": 0, "opacity": 255, "scale": 1, "position": [0, 0]}

    def rest_all(s, e, skip=()):
        for prop, value in rest.items():
            if prop not in skip:
                steady(tl, cs, prop, s, e, value)

    s, e = tl.animation("walk", 32)
    tl.add(cs, "spriteFrame", frames_track(cs, s, e, frame_of("walk")))
    rest_all(s, e, ("position",))
    tl.add(cs, "position", [key(s, [0, 0]), key(s + 8, [0, 3], "sineOut"), key(s + 16, [0, 0], "sineIn"),
                            key(s + 24, [0, 3], "sineOut"), key(e, [0, 0])])

    s, e = tl.animation("climb", 32)
    tl.add(cs, "spriteFrame", frames_track(cs, s, e, frame_of("climb")))
    rest_all(s, e)

    s, e = tl.animation("idle", 90)
    idle = frame_of("idle")
    seq = [idle[0], idle[1 % len(idle)], idle[0], idle[-1]]
    tl.add(cs, "spriteFrame", [key(s, seq[0] + ".png"), key(s + 30, seq[1] + ".png"), key(s + 50, seq[2] + ".png"),
                               key(e - 8, seq[3] + ".png")])
    rest_all(s, e, ("scale",))
    tl.add(cs, "scale", [key(s, 1), key(s + 45, [1.03, 0.97], "sineInOut"), key(e, 1, "sineInOut")])

    s, e = tl.animation("die", 24)
    tl.add(cs, "spriteFrame", frames_track(cs, s, e, frame_of("die")))
    rest_all(s, e, ("rotation",))
    tl.add(cs, "rotation", [key(s, 0), key(s + 6, -10, "sineOut"), key(s + 12, 0, "sineIn"), key(s + 18, 10, "sineOut"),
                            key(e, 0, "sineIn")])

    s, e = tl.animation("consume", 24)
    tl.add(cs, "spriteFrame", frames_track(cs, s, e, frame_of("consume")))
    rest_all(s, e, ("scale",))
    tl.add(cs, "scale", [key(s, 1), key(s + 8, 1.15, "backOut"), key(e, 1, "sineIn")])

    # Once: fades almost out and stays faint (the last frame holds) until the next action.
    s, e = tl.animation("invisible", 30)
    tl.add(cs, "spriteFrame", [key(s, frame_of("idle")[0] + ".png")])
    rest_all(s, e, ("opacity",))
    tl.add(cs, "opacity", [key(s, 255), key(s + 6, 120), key(s + 10, 200), key(e, 45, "sineIn")])

    root = {"type": "Node", "name": name, "children": [
        {"type": "Sprite", "name": cs, "picture": frame_of("idle")[0] + ".png", "anchor": list(sprite_anchor)},
        {"type": "Node", "name": "hitbox", "position": list(hitbox[:2]), "size": list(hitbox[2:])},
        {"type": "Node", "name": "statusNode", "position": list(status)},
    ]}
    return scene(comment, root, [sheet], tl.build())


def dog(n):
    def frames(action):
        count = {"walk": 4, "climb": 4, "idle": 3, "die": 2, "consume": 2}[action]
        return ["char%d_%s_%d" % (n, action, i) for i in range(1, count + 1)]
    return walker("character%d" % n, "character%d.plist" % n, frames, (-18, 4, 38, 56), (24, 96),
                  "Dog %d: feet at the origin; the hitbox leaves out the helmet rim and the tail." % n)


MONSTER_NOTES = {1: "ghost", 2: "robot", 3: "green blob", 4: "purple bat", 5: "angry pink ghost", 6: "saucer",
                 7: "rocket", 8: "meteor", 9: "tentacle alien", 10: "spiky urchin", 11: "jellyfish",
                 12: "propeller drone", 13: "chomper"}
# Smaller boxes for the round and spiky ones, whose drawings have empty corners.
MONSTER_BOX = {8: (-22, 12, 44, 46), 10: (-22, 12, 44, 46), 11: (-22, 16, 44, 50)}


def monster(nn):
    base = "monster%02d" % nn
    move = [base + "_1", base + "_2"]

    def frames(action):
        return {"walk": move, "climb": move, "idle": [base + "_1", base + "_2", base + "_1"], "die": [base + "_hurt", base + "_1"],
                "consume": [base + "_hurt", base + "_1"]}[action]
    return walker(base, "monster.plist", frames, MONSTER_BOX.get(nn, (-24, 10, 48, 52)), (22, 90),
                  "Monster %d (%s): bottom centre at the origin." % (nn, MONSTER_NOTES[nn]))


# --- items ---------------------------------------------------------------------------------------------

def item(name, frames, comment, box, sprite_extra=None, bob=4, consume="pop", size=0.7, burst=None):
    """size: the sprite's scale, so that items read smaller than the dog (frames are 64 x 64)."""
    tl = Timeline()
    cs = "charSprite"
    s, e = tl.animation("idle", 60)
    tl.add(cs, "spriteFrame", frames_track(cs, s, e, frames))
    tl.add(cs, "position", [key(s, [0, 0]), key(s + 30, [0, bob], "sineInOut"), key(e, [0, 0], "sineInOut")])
    steady(tl, cs, "scale", s, e, size)
    steady(tl, cs, "opacity", s, e, 255)
    s, e = tl.animation("consume", 16)
    tl.add(cs, "spriteFrame", [key(s, frames[0] + ".png")])
    tl.add(cs, "position", [key(s, [0, 0]), key(e, [0, 24 if consume == "pop" else 0], "sineOut")])
    tl.add(cs, "scale", [key(s, size), key(s + 5, round(size * 1.4, 3), "backOut"), key(e, round(size * 0.6, 3), "sineIn")])
    tl.add(cs, "opacity", [key(s, 255), key(s + 6, 255), key(e, 0)])
    sprite = {"type": "Sprite", "name": cs, "picture": frames[0] + ".png", "scale": size}
    if sprite_extra:
        sprite.update(sprite_extra)
    children = [sprite, {"type": "Node", "name": "hitbox", "position": [-box[0] / 2, -box[1] / 2], "size": list(box)}]
    if burst:
        # A burst when the item is taken: restarted by the model on the "playParticle" event.
        file, scale = burst
        children.append({"type": "Particle", "name": "burst", "file": file, "autoPlay": False, "scale": scale})
        tl.events.append({"frame": s + 1, "node": "burst", "event": "playParticle"})
    root = {"type": "Node", "name": name, "children": children}
    return scene(comment, root, ["item.plist"], tl.build())


def missile():
    tl = Timeline()
    cs = "charSprite"
    s, e = tl.animation("idle", 12)
    tl.add(cs, "spriteFrame", frames_track(cs, s, e, ["item_missile_1", "item_missile_2"]))
    root = {"type": "Node", "name": "missile", "children": [
        # The frame points up; the missile is turned towards its target from "facing right" = 0 degrees.
        {"type": "Sprite", "name": cs, "picture": "item_missile_1.png", "rotation": 90},
        {"type": "Node", "name": "hitbox", "position": [-18, -18], "size": [36, 36]}]}
    return scene("Homing missile: faces right at rotation 0, flame flickers.", root, ["item.plist"], tl.build())


# --- effects, hints, tutorial ------------------------------------------------------------------------------

def ui_alert():
    tl = Timeline()
    s, e = tl.animation("active", 36)
    tl.add("alert", "scale", [key(s, 0.0), key(s + 8, 0.62, "backOut"), key(s + 14, 0.5), key(e, 0.5)])
    tl.add("alert", "spriteFrame", [key(s, "alert_1.png"), key(s + 12, "alert_2.png"), key(s + 18, "alert_1.png"),
                                    key(s + 24, "alert_2.png")])
    tl.add("alert", "opacity", [key(s, 255), key(s + 28, 255), key(e, 0)])
    tl.add("alert", "position", [key(s, [0, 26]), key(s + 8, [0, 36], "sineOut"), key(e, [0, 36])])
    root = {"type": "Node", "name": "ui_alert", "children": [
        {"type": "Sprite", "name": "alert", "picture": "alert_1.png", "position": [0, 36], "scale": 0.5}]}
    return scene("A monster wakes up: a '!' pops above its head, blinks and fades (0.6 s, then it moves).", root,
                 ["item.plist"], tl.build())


def status_shield():
    tl = Timeline()
    s, e = tl.animation("active", 60)
    tl.add("bubble", "spriteFrame", frames_track("bubble", s, e, ["status_shield_1", "status_shield_2"]))
    tl.add("bubble", "scale", [key(s, 0.37), key(s + 30, 0.4, "sineInOut"), key(e, 0.37, "sineInOut")])
    root = {"type": "Node", "name": "status_shield", "children": [
        {"type": "Sprite", "name": "bubble", "picture": "status_shield_1.png", "scale": 0.37, "opacity": 220}]}
    return scene("Shield bubble around the dog (attached on its sprite at 2.5); breathes while it lasts.", root,
                 ["item.plist"], tl.build())


def status_magnet():
    tl = Timeline()
    s, e = tl.animation("active", 40)
    tl.add("aura", "scale", [key(s, 0.12), key(e, 0.32, "sineOut")])
    tl.add("aura", "opacity", [key(s, 255), key(s + 20, 220), key(e, 0)])
    tl.add("aura", "spriteFrame", [key(s, "status_magnet_1.png"), key(s + 20, "status_magnet_2.png")])
    root = {"type": "Node", "name": "status_magnet", "children": [
        {"type": "Sprite", "name": "aura", "picture": "status_magnet_1.png", "scale": 0.12}]}
    return scene("Star magnet pulse (attached at 5.0, hidden between grabs): a ring that widens and fades.", root,
                 ["item.plist"], tl.build())


def tap_anime():
    tl = Timeline()
    s, e = tl.animation("tap", 60)
    tl.add("hand", "spriteFrame", [key(s, "tap_hand_1.png"), key(s + 14, "tap_hand_2.png"), key(s + 26, "tap_hand_1.png")])
    tl.add("hand", "position", [key(s, [14, -14]), key(s + 14, [6, -6], "sineIn"), key(s + 26, [14, -14], "sineOut"),
                                key(e, [14, -14])])
    tl.add("ring", "scale", [key(s, 0.2), key(s + 14, 0.2), key(s + 34, 1.0, "sineOut"), key(e, 1.0)])
    tl.add("ring", "opacity", [key(s, 0), key(s + 13, 0), key(s + 14, 230), key(s + 34, 0), key(e, 0)])
    root = {"type": "Node", "name": "tapAnime", "children": [
        {"type": "Sprite", "name": "ring", "picture": "fx_ring.png", "opacity": 0, "color": [120, 240, 235]},
        {"type": "Sprite", "name": "hand", "picture": "tap_hand_1.png", "position": [14, -14], "anchor": [0.3, 0.9]}]}
    return scene("Tap hint: a hand presses and a ring spreads from the finger tip.", root, ["item.plist"], tl.build())


def panel_text(name, lines, k=2):
    """A rounded message panel with centred lines of text, popping in once and then holding.

    The tutorial layer draws its animations at 0.5, so its messages are made at k = 2; the closing
    dialog is shown at 1.0 (k = 1)."""
    tl = Timeline()
    s, e = tl.animation("active", 24)
    tl.add("panel", "scale", [key(s, 0.2), key(s + 12, 1.08, "backOut"), key(e, 1.0)])
    tl.add("panel", "opacity", [key(s, 0), key(s + 8, 255), key(e, 255)])
    width, line_h, font = 260 * k, 30 * k, 18 * k
    height = 36 * k + line_h * len(lines)
    children = []
    for i, text in enumerate(lines):
        children.append({"type": "Text", "name": "line%d" % (i + 1), "text": text, "font": FONT, "fontSize": font,
                         "color": [255, 255, 255], "hAlign": "center",
                         "position": [width / 2, height - 33 * k - line_h * i]})
    root = {"type": "Node", "name": name, "children": [
        {"type": "Panel", "name": "panel", "size": [width, height], "anchor": [0.5, 0.5], "backgroundPicture":
         "guiImage/panel_small.png", "children": children}]}
    return scene("Tutorial message, shown centred and held until the step ends.", root, None, tl.build())


def tutorial_slope():
    """The slope gesture: a finger drags from one vertical line up to the next (drawn at 0.5 by the layer)."""
    tl = Timeline()
    s, e = tl.animation("active", 90)
    a, b = [-90, -60], [90, 100]
    tl.add("hand", "position", [key(s, a), key(s + 15, a), key(s + 55, b, "sineInOut"), key(e, b)])
    tl.add("hand", "spriteFrame", [key(s, "tap_hand_1.png"), key(s + 10, "tap_hand_2.png"), key(s + 60, "tap_hand_1.png")])
    tl.add("hand", "opacity", [key(s, 0), key(s + 8, 255), key(s + 70, 255), key(e, 0)])
    dots = []
    for i in range(7):
        t = (i + 1) / 8
        name = "dot%d" % (i + 1)
        dots.append({"type": "Sprite", "name": name, "picture": "fx_spark.png", "color": [50, 215, 210], "opacity": 0,
                     "position": [round(a[0] + (b[0] - a[0]) * t), round(a[1] + (b[1] - a[1]) * t)], "scale": 1.4})
        shown = s + 15 + round(40 * t)
        tl.add(name, "opacity", [key(s, 0), key(shown - 1, 0), key(shown, 255), key(s + 75, 255), key(e, 0)])
    root = {"type": "Node", "name": "tutorial_slope", "children": dots + [
        {"type": "Sprite", "name": "hand", "picture": "tap_hand_1.png", "anchor": [0.3, 0.9], "position": a}]}
    return scene("Tutorial: drag from this line up to the next one.", root, ["item.plist"], tl.build())


# Space objects per planet: (picture, x, y, scale, opacity) in a 320 x 960 section that repeats.
SPACE = {
    1: [("space/planet_small_orange.png", 250, 820, 0.8, 230), ("space/moon.png", 60, 560, 0.6, 210),
        ("space/asteroid_1.png", 280, 360, 0.5, 200), ("space/comet.png", 90, 150, 0.7, 190),
        ("space/asteroid_3.png", 170, 700, 0.35, 180)],
    2: [("space/planet_small_pink.png", 70, 780, 0.9, 230), ("space/satellite.png", 250, 520, 0.6, 220),
        ("space/asteroid_2.png", 40, 300, 0.45, 200), ("space/galaxy.png", 230, 120, 0.7, 170),
        ("space/asteroid_1.png", 160, 640, 0.3, 180)],
    3: [("space/planet_small_cyan.png", 240, 800, 0.85, 230), ("space/asteroid_3.png", 60, 620, 0.55, 210),
        ("space/asteroid_1.png", 120, 590, 0.3, 200), ("space/moon.png", 270, 330, 0.5, 200),
        ("space/comet.png", 80, 120, 0.6, 180)],
    4: [("space/planet_small_purple.png", 80, 830, 0.8, 230), ("space/planet_small_green.png", 260, 450, 0.45, 210),
        ("space/galaxy.png", 90, 250, 0.8, 170), ("space/asteroid_2.png", 230, 130, 0.4, 200),
        ("space/satellite.png", 150, 640, 0.45, 200)],
}


def space_layer(p):
    children = [{"type": "Sprite", "name": "object%d" % (i + 1), "picture": pic, "position": [x, y], "scale": sc,
                 "opacity": op} for i, (pic, x, y, sc, op) in enumerate(SPACE[p])]
    root = {"type": "Node", "name": "SpaceObjectsLayer_%d" % p, "size": [320, 960], "children": children}
    return scene("Planet %d's space objects behind the star layers; the section repeats upward." % p, root)


def write(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(doc, indent=1, ensure_ascii=False) + "\n"
    with open(path, "w") as f:
        f.write(text)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets")
    models = os.path.join(assets, "modelRes")
    anim = os.path.join(assets, "animation")
    out = {}
    for n in range(1, DOG_COUNT + 1):
        out[os.path.join(models, "character%d.csb" % n)] = dog(n)
    for nn in range(1, MONSTER_COUNT + 1):
        out[os.path.join(models, "monster%02d.csb" % nn)] = monster(nn)
    # Boxes a little larger than the drawings: picking things up should feel generous.
    star_box, potion_box, capsule_box = (40, 40), (40, 40), (44, 44)
    out[os.path.join(models, "item01.csb")] = item("item01", ["item_potion_1", "item_potion_2"],
                                                  "Energy potion, centred on its place.", potion_box,
                                                  burst=("particle_shieldbreak1.plist", 0.5))
    out[os.path.join(models, "item02.csb")] = item("item02", ["item_star_1", "item_star_2", "item_star_3", "item_star_4"],
                                                  "Star, spinning, centred on its place.", star_box, bob=2,
                                                  burst=("particle_explode.plist", 0.4))
    for name, effect in [("item_invur", "invulnerable"), ("item_timestop", "timestop"), ("item_slow", "slow"),
                         ("item_missile1", "missile")]:
        out[os.path.join(models, name + ".csb")] = item(
            name, ["item_capsule_%s_1" % effect, "item_capsule_%s_2" % effect],
            "Capsule (%s), glowing, centred on its place." % effect, capsule_box, size=0.8)
    out[os.path.join(models, "missile.csb")] = missile()
    out[os.path.join(anim, "ui_alert.csb")] = ui_alert()
    out[os.path.join(anim, "status_shield.csb")] = status_shield()
    out[os.path.join(anim, "status_magnet.csb")] = status_magnet()
    out[os.path.join(anim, "tapAnime.csb")] = tap_anime()
    out[os.path.join(anim, "tutorial_dialog1.csb")] = panel_text("tutorial_dialog1", ["Welcome to Zigwalk!", "Tap to go on"])
    out[os.path.join(anim, "tutorial_dialog2.csb")] = panel_text("tutorial_dialog2", ["Lines take you across.", "Tap to go on"])
    out[os.path.join(anim, "tutorial_slope.csb")] = tutorial_slope()
    # Every message that waits for a tap says so.
    out[os.path.join(anim, "tutorial_dialog3.csb")] = panel_text(
        "tutorial_dialog3", ["Dodge the monsters,", "grab the stars!", "Tap to go on"])
    out[os.path.join(anim, "tutorial_dialog5.csb")] = panel_text("tutorial_dialog5", ["Great! Now climb", "as high as you can!"], k=1)
    for p in range(1, PLANET_COUNT + 1):
        out[os.path.join(anim, "Space", "SpaceObjectsLayer_%d.csb" % p)] = space_layer(p)
    for path, doc in sorted(out.items()):
        write(path, doc)
    print("gen_models: %d scene files" % len(out))


if __name__ == "__main__":
    main()
