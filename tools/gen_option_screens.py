#!/usr/bin/python3
"""Writes the scene files of the settings, credits and developer screens (docs/scene-format.md)
into assets/animation/: Option.csb, CreditScene.csb, GmScene.csb, DebugMapLayer.csb and
GmDogSelectDialog.csb. Widget names are the ones the screens look up (scenes/SettingSceneLayer.cpp,
CreditSceneLayer.cpp, GmSceneLayer.cpp, DebugMapView.cpp, GmDogSelectionDialog.cpp).

The small node builders are the menu screens' (tools/gen_screens.py), so every screen looks alike.
Laid out for a 320-point width and any height from 480 to 720: parts hang from the top or bottom
edge by margins or sit at fractions of the height.

Run: /usr/bin/python3 tools/gen_option_screens.py [ASSETS_DIR]   (default: assets). Deterministic.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_screens import (CYAN, DIM, FONT, GOLD, WHITE, G, at, button, dim_layer,  # noqa: E402
                         node, panel, scene, sprite, text, write)

GM_BUTTONS = [
    ("mapBtn", "Debug map", "blue"),
    ("selectDogBtn", "Dogs", "blue"),
    ("toggleCollisionBtn", "Collision ON", "orange"),
    ("backgroundBtn", "Background ON", "orange"),
    ("addStar", "+1000 stars", "yellow"),
    ("resetStar", "Stars to 0", "yellow"),
    ("unlockPlanetBtn", "Open planets", "green"),
    ("resetPlanetBtn", "Close planets", "green"),
    ("showRecordBtn", "Show record", "purple"),
    ("resetRecordBtn", "Clear record", "purple"),
    ("resetBestDis", "Clear best", "pink"),
    ("resetTutorialBtn", "Tutorial again", "pink"),
    ("resetGmBtn", "Leave GM mode", "grey"),
]


def back_button(name="backBtn"):
    return button(name, G + "btn_back.png", scale=0.72, layout={"left": 8, "top": 8})


def title(value):
    return text("titleText", value, 24, CYAN, layout={"top": 22, "percentPosition": [0.5, 1]})


def switch_row(name, label, y):
    """A row with its label and the ON/OFF pair; the screen shows the one of the current state."""
    return panel(name, size=[260, 56], anchor=[0.5, 0.5], backgroundPicture=G + "panel_small.png",
                 layout=at(0.5, y), children=[
        text("label", label, 18, WHITE, anchor=[0, 0.5], position=[20, 28], hAlign="left"),
        button("ONBtn", G + "toggle_on.png", position=[212, 28]),
        button("OFFBtn", G + "toggle_off.png", position=[212, 28], visible=False),
    ])


def option_scene():
    # The drifting space background is the screen's own (SpaceParallaxLayer).
    root = panel("Option", size=[320, 480], children=[
        title("Settings"),
        back_button(),
        switch_row("musicPanel", "Music", 0.70),
        switch_row("SEPanel", "Sound effects", 0.57),
        switch_row("ghostPanel", "Best run ghost", 0.44),
        button("tutorialBtn", G + "btn_wide_blue.png", "Tutorial", 20, layout=at(0.5, 0.30)),
        button("creditBtn", G + "btn_wide_purple.png", "Credits", 20, layout=at(0.5, 0.17)),
    ])
    return scene("The settings: music, sound and ghost switches, the tutorial once more, the credits.", root)


CREDITS = ("Zigwalk\n\nGame design, code and art\nthe Zigwalk team\n\nFonts: Comfortaa\n"
           "Sounds made with our own recipes\n\nThank you for playing!")


def credit_scene():
    main = panel("mainPanel", layout={"stretch": "both"}, children=[
        back_button(),
        title("Credits"),
        # The lines sit on a panel like every other one, so no drifting star behind eats a letter.
        panel("creditPanel", size=[296, 232], anchor=[0.5, 0.5], backgroundPicture=G + "panel_dialog.png",
              layout=at(0.5, 0.56), children=[
            text("creditText", CREDITS, 13, WHITE, size=[272, 220], anchor=[0.5, 0.5], position=[148, 116]),
        ]),
        button("fbButton", G + "btn_small_blue.png", "Facebook", 15, layout={"bottom": 96,
                                                                           "percentPosition": [0.3, 0]}),
        button("twitterButton", G + "btn_small_blue.png", "Twitter", 15, layout={"bottom": 96,
                                                                              "percentPosition": [0.7, 0]}),
        button("versionBtn", G + "btn_small_grey.png", "", 13, color=[40, 46, 80], scale=[1.3, 0.8],
               layout={"bottom": 24, "percentPosition": [0.5, 0]}),
    ])
    secret = panel("secretPanel", backgroundColor=[8, 10, 30], backgroundOpacity=255, touchEnabled=True,
                   visible=False, zOrder=10, layout={"stretch": "both"}, children=[
        text("secretTitle", "Developer code", 20, CYAN, layout=at(0.5, 0.64)),
        sprite("fieldBackground", G + "panel_small.png", scale=[1.5, 0.75], layout=at(0.5, 0.54)),
        node("TextField", "secretTextField", placeholder="code", placeholderColor=[120, 130, 160],
             font=FONT, fontSize=18, color=WHITE, maxLength=32, hAlign="center", size=[200, 32],
             layout=at(0.5, 0.54)),
        button("confirmBtn", G + "btn_small_green.png", "OK", 17, layout=at(0.68, 0.42)),
        button("secretBackBtn", G + "btn_small_grey.png", "Back", 17, layout=at(0.32, 0.42)),
    ])
    root = panel("CreditScene", size=[320, 480], children=[main, secret])
    return scene("The credits with the version, the social pages and the hidden developer panel.", root)


def gm_scene():
    rows = (len(GM_BUTTONS) + 1) // 2
    row_height = 54
    inner_height = rows * row_height + 20
    buttons = []
    for i, (name, label, colour) in enumerate(GM_BUTTONS):
        row, col = divmod(i, 2)
        buttons.append(button(name, G + "btn_wide_%s.png" % colour, label, 15, scale=0.85,
                              position=[80 + 160 * col, inner_height - 10 - row_height // 2 - row * row_height]))
    main = panel("mainPanel", layout={"stretch": "both"}, children=[
        back_button(),
        title("Developer"),
        node("ScrollView", "mainScrollView", direction="vertical", size=[320, 400],
             innerSize=[320, inner_height], bounce=True,
             layout={"left": 0, "right": 0, "top": 60, "bottom": 8, "stretch": "both"}, children=buttons),
    ])
    root = panel("GmScene", size=[320, 480], children=[
        node("ColorLayer", "background", color=[14, 16, 40], zOrder=-10, layout={"stretch": "both"}),
        main])
    return scene("The developer screen: resets, unlocks and run switches in a scrolling list.", root)


def debug_map_layer():
    main = panel("mainPanel", layout={"stretch": "both"}, children=[
        back_button(),
        title("Maps"),
        text("currentMapText", "No debug map", 16, GOLD, layout={"top": 62, "percentPosition": [0.5, 1]}),
        button("resetBtn", G + "btn_small_grey.png", "No map", 14, scale=0.8,
               layout={"right": 8, "top": 8}),
        node("ScrollView", "mapScrollView", direction="vertical", size=[320, 380], innerSize=[320, 380],
             backgroundColor=[20, 24, 56], backgroundOpacity=200,
             layout={"left": 0, "right": 0, "top": 84, "bottom": 8, "stretch": "both"}),
    ])
    root = panel("DebugMapLayer", size=[320, 480], children=[dim_layer(255), main])
    return scene("The developer's map chooser: every map as a button, the chosen one for every run.", root)


def gm_dog_select_dialog():
    main = panel("mainPanel", size=[300, 400], anchor=[0.5, 0.5], backgroundPicture=G + "panel_dialog.png",
                 layout=at(0.5, 0.5), children=[
        text("dogIDText", "000", 14, DIM, position=[150, 378]),
        text("nameText", "??", 20, CYAN, position=[150, 356]),
        text("unlockText", "Locked", 14, GOLD, position=[150, 334]),
        node("Node", "spriteNode", position=[150, 262], children=[
            sprite("referenceSprite", "dog/dselect_dog1_unlock.png", scale=0.5)]),
        button("lastButton", G + "btn_left.png", scale=0.7, position=[36, 262]),
        button("nextButton", G + "btn_right.png", scale=0.7, position=[264, 262]),
        text("statText", "Oh!!!", 13, WHITE, size=[260, 80], hAlign="left", vAlign="top",
             position=[150, 166]),
        # Three buttons of 79 points with gaps, inside the panel's border line.
        button("unlockButton", G + "btn_small_green.png", "Unlock", 14, scale=0.72, position=[62, 96]),
        button("resetButton", G + "btn_small_pink.png", "Lock all", 14, scale=0.72, position=[150, 96]),
        button("unlockAllButton", G + "btn_small_yellow.png", "Unlock all", 13, scale=0.72,
               color=[90, 60, 0], position=[238, 96]),
    ])
    root = panel("GmDogSelectDialog", size=[320, 480], children=[
        dim_layer(200), main,
        button("backButton", G + "btn_close.png", scale=0.72, layout={"right": 8, "top": 8}),
    ])
    return scene("The developer's dog chooser: any dog selected, unlocked or locked again.", root)


def files():
    return {"Option.csb": option_scene(), "CreditScene.csb": credit_scene(), "GmScene.csb": gm_scene(),
            "DebugMapLayer.csb": debug_map_layer(), "GmDogSelectDialog.csb": gm_dog_select_dialog()}


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else "assets"
    for name, doc in files().items():
        write(os.path.join(assets, "animation", name), doc)


if __name__ == "__main__":
    main()
