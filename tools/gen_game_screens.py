#!/usr/bin/python3
"""Writes the scene files of the in-run screen and its dialogs (docs/scene-format.md) into
assets/animation/:

  GameScene.csb           the in-run screen: world parent, heads-up display, tap hint
  GameContinueDialog.csb  revive by video, revive by stars, give up ("startup" timeline)
  GameOverDialog.csb      distance, best distance, stars, the dog, play again, home, one more
                          revive, bonus stars, share
  PauseDialog.csb         resume, home

The widget names are what the screens look up (scenes/GameSceneLayer.cpp and the dialogs); the
pictures are the UI kit of assets/res/guiImage (docs/assets.md). Every layout is made for a screen
320 points wide and 480 to 720 high: the parts hang from the top and bottom edges or sit centred.

Run: /usr/bin/python3 tools/gen_game_screens.py [ASSETS_DIR]   (default: assets). Deterministic.
"""
import json
import os
import sys

FONT = "Caviar_Dreams_Bold.ttf"
DESIGN = [320, 568]
ACCENT = [49, 216, 212]
GOLD = [255, 214, 92]
WHITE = [255, 255, 255]
DIM = [215, 225, 245]  # labels on the dialog panels (the lighter the more readable on its violet)
# Titles on the light candy buttons (btn_wide_*, btn_small_*): white reads at under 3:1 there.
BUTTON_INK = [36, 28, 72]
# The energy bar's fill is tinted to a deep teal so that its white numbers read on the filled part
# (the light cyan picture gave 1.8:1) as well as on the dark empty part.
ENERGY_FILL_TINT = [60, 120, 140]


def scene(comment, root, timeline=None):
    doc = {"format": "zigwalk-scene", "version": 1, "comment": comment, "root": root}
    if timeline:
        doc["timeline"] = timeline
    return doc


def node(kind, name, **keys):
    n = {"type": kind, "name": name}
    n.update(keys)
    return n


def text(name, value, font_size, **keys):
    return node("Text", name, text=value, font=FONT, fontSize=font_size, **keys)


def button(name, picture, title="", font_size=16, **keys):
    b = node("Button", name, picture="guiImage/" + picture)
    if title:
        candy = picture.startswith("btn_wide_") or picture.startswith("btn_small_")
        b.update(title=title, font=FONT, fontSize=font_size, titleColor=BUTTON_INK if candy else WHITE)
    b.update(keys)
    return b


def video_button(name, picture, text_name, title, font_size, **keys):
    """A wide button that plays a rewarded video: the video cue on its left, the title beside it."""
    return button(name, picture, children=[
        node("Sprite", name + "Icon", picture="guiImage/btn_video.png", position=[22, 28], scale=0.5),
        text(text_name, title, font_size, position=[100, 28], color=BUTTON_INK),
    ], **keys)


def full(name, children, **keys):
    """A container as large as its parent that takes no touches."""
    return node("Node", name, size=DESIGN, layout={"stretch": "both"}, children=children, **keys)


def shade(opacity=160):
    return node("ColorLayer", "shade", color=[6, 10, 28], opacity=opacity, size=DESIGN,
                layout={"stretch": "both"}, zOrder=-1)


def ribbon(title, width, y):
    # The title in the buttons' ink: white on the pink ribbon reads at 2.3:1.
    return node("Sprite", "ribbon", picture="guiImage/ribbon.png", position=[width / 2, y],
                children=[text("titleText", title, 22, position=[120, 30], color=BUTTON_INK)])


def game_scene():
    # The top bar is drawn after the rest of the HUD, over anything that reaches under it.
    top = node("Panel", "topPanel", size=[320, 64], backgroundPicture="guiImage/panel_top.png", zOrder=1,
               layout={"left": 0, "top": 0, "stretch": "width"}, children=[
                   node("Node", "distanceBar", size=[56, 56], anchor=[0.5, 0.5], position=[34, 32],
                        scale=0.8),
                   text("distanceText", "0", 100, anchor=[0, 0.5], position=[62, 33], scale=0.3,
                        color=WHITE),
                   text("unitText", "m", 80, anchor=[0, 0.5], position=[84, 30], scale=0.3, color=ACCENT),
                   node("Sprite", "starIcon", picture="guiImage/icon_star.png", position=[178, 32],
                        scale=0.8),
                   text("coinText", "0", 22, anchor=[0, 0.5], position=[194, 32], color=GOLD),
                   button("pauseButton", "btn_pause.png", position=[290, 32], scale=0.8),
               ])
    energy = node("Node", "energyPanel", size=[320, 44], layout={"left": 0, "bottom": 8, "stretch": "width"},
                  children=[
                      node("Sprite", "energyIcon", picture="guiImage/icon_energy.png", position=[44, 22]),
                      node("Sprite", "energyFrame", picture="guiImage/bar_frame.png", position=[166, 22]),
                      node("LoadingBar", "energyBar", picture="guiImage/bar_fill.png", percent=100,
                           position=[166, 22], color=ENERGY_FILL_TINT),
                      text("energyText", "100 / 100", 14, position=[166, 23], color=WHITE),
                      node("Particle", "energyParticle", file="particle_energy.plist", autoPlay=False,
                           position=[166, 22], visible=False),
                  ])
    ui = full("uiPanel", [
        top,
        text("debugText", "", 10, anchor=[0, 1], size=[304, 40], hAlign="left", vAlign="top",
             color=DIM, layout={"left": 8, "top": 70}, visible=False),
        energy,
        button("capsuleButton", "suit_skill_05.png", scale=0.8, visible=False,
               layout={"right": 10, "bottom": 60}),
    ])
    hint = full("tapHintPanel", [
        node("SceneFile", "tapAnimeNode", file="tapAnime.csb", animation="tap", loop=True,
             layout={"percentPosition": [0.5, 0.34]}),
        text("tapHintText", "Drag from line to line", 16, color=WHITE,
             layout={"percentPosition": [0.5, 0.25]}),
    ], visible=False)
    root = node("Node", "GameScene", size=DESIGN, children=[
        node("Sprite", "bgSprite", picture="lowres/BGMain.png", layout={"percentPosition": [0.5, 0.5]}),
        full("worldParent", []),
        ui,
        hint,
    ])
    return scene("The in-run screen: the world goes into worldParent, the HUD above it.", root)


def dialog_panel(name, size, children, **keys):
    return node("Panel", name, size=size, anchor=[0.5, 0.5], backgroundPicture="guiImage/panel_dialog.png",
                layout={"percentPosition": [0.5, 0.5]}, children=children, **keys)


def continue_dialog():
    star = button("useStarButton", "btn_wide_yellow.png", position=[140, 134], children=[
        node("Sprite", "costStar", picture="guiImage/icon_star.png", position=[30, 28], scale=0.8),
        text("costText", "Use 300", 18, position=[88, 28], color=[90, 52, 0]),
    ])
    panel = dialog_panel("mainPanel", [280, 340], [
        ribbon("Continue?", 280, 336),
        text("reviveText", "Revive and climb on", 16, position=[140, 268], color=DIM),
        video_button("useAdButton", "btn_wide_blue.png", "useAdText", "Watch a video", 14, position=[140, 206]),
        star,
        button("noButton", "btn_small_grey.png", "No thanks", 15, position=[140, 56]),
    ])
    timeline = {
        "fps": 60, "duration": 18,
        "animations": [{"name": "startup", "start": 0, "end": 18}],
        "tracks": [
            {"node": "mainPanel", "property": "scale",
             "keys": [{"frame": 0, "value": 0.6, "ease": "backOut"}, {"frame": 18, "value": 1}]},
            {"node": "mainPanel", "property": "opacity",
             "keys": [{"frame": 0, "value": 0}, {"frame": 10, "value": 255}]},
        ],
    }
    return scene("The continue offer after the dog was hit.", node("Node", "GameContinueDialog", size=DESIGN,
                                                                   children=[shade(), panel]), timeline)


def labelled(name, title, value_name, value, y, colour):
    return text(name, title, 14, anchor=[0, 0.5], position=[128, y], color=DIM, children=[
        text(value_name, value, 22, anchor=[0, 1], position=[0, -2], color=colour)])


def game_over_dialog():
    upper = node("Panel", "upperPanel", size=[280, 320], anchor=[0.5, 1], position=[150, 430],
                 backgroundPicture="guiImage/panel_dialog.png", children=[
                     ribbon("Game Over", 280, 316),
                     node("Node", "playerModelNode", position=[66, 128]),
                     labelled("scoreLabel", "Distance", "scoreText", "0 metres", 250, WHITE),
                     labelled("bestScoreLabel", "Best on this planet", "bestScoreText", "0 metres", 190, ACCENT),
                     labelled("collectedCoinsLabel", "Stars", "collectedCoinsText", "0", 130, GOLD),
                     # The dialog writes how many into starBtnText ("37 bonus stars").
                     video_button("starBtn", "btn_wide_yellow.png", "starBtnText", "Bonus stars", 14,
                                  position=[140, 46]),
                 ])
    lower = node("Node", "lowerPanel", size=[300, 110], position=[0, 0], children=[
        button("exitButton", "btn_home.png", position=[40, 76]),
        button("retryButton", "btn_wide_green.png", "Play again", 18, position=[150, 76]),
        button("shareButton", "btn_share.png", position=[260, 76]),
        video_button("onemoreButton", "btn_wide_blue.png", "onemoreText", "One more life", 15, position=[150, 22],
                     scale=0.8),
    ])
    panel = node("Node", "panelDialog", size=[300, 440], anchor=[0.5, 0.5],
                 layout={"percentPosition": [0.5, 0.5]}, children=[upper, lower])
    return scene("The end of a run: its result and what comes next.",
                 node("Node", "GameOverDialog", size=DESIGN, children=[shade(180), panel]))


def pause_dialog():
    panel = dialog_panel("centerPanel", [280, 260], [
        ribbon("Paused", 280, 256),
        button("resumeButton", "btn_wide_green.png", "Resume", 20, position=[140, 160]),
        button("homeButton", "btn_wide_orange.png", "Home", 20, position=[140, 80]),
    ])
    return scene("The pause: resume (after a countdown) or go home.",
                 node("Node", "PauseDialog", size=DESIGN, children=[shade(140), panel]))


def write(path, doc):
    with open(path, "w") as out:
        json.dump(doc, out, indent=1)
        out.write("\n")


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else "assets"
    folder = os.path.join(assets, "animation")
    for name, doc in [("GameScene.csb", game_scene()), ("GameContinueDialog.csb", continue_dialog()),
                      ("GameOverDialog.csb", game_over_dialog()), ("PauseDialog.csb", pause_dialog())]:
        write(os.path.join(folder, name), doc)


if __name__ == "__main__":
    main()
