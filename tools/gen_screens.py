#!/usr/bin/python3
"""Writes the scene files of the menu screens (docs/scene-format.md) into assets/animation/.

Screens: MainSceneLayer.csb, PlanetItemView.csb, planetGUI/planet_gui_00P.csb (the planet pages);
the dog screens DogSelectionScene.csb, DogSelectItemView.csb, DogInfoLayer.csb, BuyNewDogLayer.csb,
UnlockDogLayer.csb, DogSuggestionLayer.csb, UnlockPlanetLayer.csb; the star shop CoinShopScene.csb
and CoinShopItemView.csb. Widget names are the ones the screens look up (scenes/*.cpp).

Every screen is laid out for a 320-point width and any height from 480 to 720: parts hang from the
top or the bottom edge by margins, or sit at a fraction of the height, never at fixed heights that
only fit one screen.

Run: /usr/bin/python3 tools/gen_screens.py [ASSETS_DIR]   (default: assets). Deterministic.
"""
import json
import os
import sys

FONT = "Caviar_Dreams_Bold.ttf"
PLANET_COUNT = 4
CYAN = [49, 216, 212]
WHITE = [255, 255, 255]
GOLD = [255, 214, 102]
DIM = [180, 190, 220]
# Small text on the dialogs' panel, which is lighter than the lists': lighter than CYAN and DIM so
# the thin strokes still read at 4.5:1 or more.
PALE_CYAN = [150, 240, 236]
PALE_DIM = [228, 232, 246]
# Titles on the candy-coloured button pictures: white on them reads at under 3:1, this deep indigo
# (the outline colour of the art) at 5:1 or more on every one of them.
BUTTON_INK = [36, 28, 72]
G = "guiImage/"


def scene(comment, root, timeline=None, sheets=None):
    doc = {"format": "zigwalk-scene", "version": 1, "comment": comment}
    if sheets:
        doc["spriteSheets"] = sheets
    doc["root"] = root
    if timeline:
        doc["timeline"] = timeline
    return doc


def node(kind, name, **kw):
    n = {"type": kind, "name": name}
    children = kw.pop("children", None)
    n.update(kw)
    if children:
        n["children"] = children
    return n


def panel(name, children=None, **kw):
    return node("Panel", name, children=children, **kw)


def text(name, value, fs=14, color=WHITE, **kw):
    kw.setdefault("hAlign", "center")
    kw.setdefault("vAlign", "center")
    return node("Text", name, text=value, font=FONT, fontSize=fs, color=color, **kw)


def button(name, picture, title=None, fs=16, color=None, **kw):
    b = node("Button", name, picture=picture, **kw)
    if color is None:
        candy = "btn_small_" in picture or "btn_wide_" in picture
        color = BUTTON_INK if candy else WHITE
    if title is not None:
        b.update({"title": title, "font": FONT, "fontSize": fs, "titleColor": color})
    return b


def sprite(name, picture, **kw):
    return node("Sprite", name, picture=picture, **kw)


def at(x, y):
    """A layout at fractions of the parent's size."""
    return {"percentPosition": [x, y]}


def dim_layer(opacity=170):
    """A modal dialog's shade over the screen beneath."""
    return node("ColorLayer", "shade", color=[8, 10, 30], opacity=opacity, zOrder=-5,
                layout={"stretch": "both"})


def star_counter(name="totalCoinText", **kw):
    """A star icon with the total beside it (in a small panel)."""
    return panel("starPanel", size=[120, 40], children=[
        sprite("starIcon", G + "icon_star.png", position=[22, 20], scale=0.8),
        text(name, "0", 20, GOLD, anchor=[0, 0.5], position=[42, 20], hAlign="left"),
    ], **kw)


def pop_in_timeline(node_name, name="show"):
    return {"fps": 60, "duration": 12, "animations": [{"name": name, "start": 0, "end": 12}],
            "tracks": [{"node": node_name, "property": "scale",
                        "keys": [{"frame": 0, "value": 0.1, "ease": "backOut"},
                                 {"frame": 12, "value": 1}]}]}


# --- main screen ----------------------------------------------------------------------------------

def main_scene():
    top = panel("topPanel", size=[320, 60], backgroundPicture=G + "panel_top.png",
                layout={"left": 0, "top": 0, "stretch": "width"}, children=[
        sprite("starIcon", G + "icon_star.png", position=[26, 30], scale=0.9),
        text("totalCoinText", "0", 22, GOLD, anchor=[0, 0.5], position=[46, 30], hAlign="left"),
        button("fbButton", G + "btn_share.png", scale=0.72, layout={"right": 118, "top": 10}),
        button("leaderboardButton", G + "btn_trophy.png", scale=0.72, layout={"right": 64, "top": 10}),
        button("optionButton", G + "btn_settings.png", scale=0.72, layout={"right": 10, "top": 10}),
    ])
    center = panel("centerPanel", layout={"stretch": "both"}, children=[
        button("leftButton", G + "btn_left.png", scale=0.8,
               layout={"left": 4, "percentPosition": [0, 0.55]}),
        button("rightButton", G + "btn_right.png", scale=0.8,
               layout={"right": 4, "percentPosition": [1, 0.55]}),
    ])
    bottom = [
        # A closed planet's Play is the grey button (MainSceneLayer::setPlayButtonEnable).
        button("playButton", G + "btn_wide_green.png", "Play", 24, disabledPicture=G + "btn_wide_grey.png",
               layout={"bottom": 62, "percentPosition": [0.5, 0]}),
        button("dogButton", G + "btn_small_orange.png", "Dogs", 17,
               layout={"left": 8, "bottom": 8}),
        sprite("newLabel", G + "label_new.png", scale=0.8, layout={"left": 90, "bottom": 40}),
        button("addStarButton", G + "btn_small_yellow.png", "+ Stars", 17, color=[90, 60, 0],
               layout={"right": 8, "bottom": 8}),
        node("Node", "playerNode", scale=1.3, layout={"left": 44, "bottom": 54}),
        button("gmButton", G + "btn_small_purple.png", "GM", 14, scale=0.7, visible=False,
               layout={"left": 4, "top": 66}),
        text("versionText", "", 10, DIM, anchor=[1, 0], layout={"right": 6, "bottom": 56}),
    ]
    # The drifting space background is the screen's own layer beneath the file.
    root = panel("MainSceneLayer", size=[320, 480], children=[
        panel("basePanel", layout={"stretch": "both"}),
        center, top] + bottom)
    return scene("The title screen: star total and buttons at the top, the planet pages in the middle, "
                 "play, dogs and the shop at the bottom.", root)


def planet_item():
    # The planet's own picture shows the padlock; the panel only says what opens it, in two lines
    # ("Complete the NAME team to unlock", "x/5 members") at every planet name.
    info = lambda: text("infoText", "", 13, WHITE, size=[292, 48], position=[150, 30])
    root = panel("PlanetItemView", size=[320, 480], children=[
        panel("touchPanel", size=[220, 220], touchEnabled=True, swallowTouches=False,
              anchor=[0.5, 0.5], layout=at(0.5, 0.55)),
        panel("mainPanel", layout={"stretch": "both"}, children=[
            sprite("planetSprite", "space/galaxy.png", opacity=60, scale=1.6, layout=at(0.5, 0.55)),
            node("Node", "planetNode", scale=0.72, layout=at(0.5, 0.55),
                 children=[node("Node", "referenceNode")]),
            sprite("nameSprite", "planet/planet_001_name.png", layout=at(0.5, 0.74)),
            panel("lockPanel", size=[300, 60], backgroundPicture=G + "panel_item.png",
                  anchor=[0.5, 0.5], layout=at(0.5, 0.35), children=[info()]),
            panel("unlockPanel", size=[300, 60], anchor=[0.5, 0.5], layout=at(0.5, 0.35),
                  children=[info()]),
        ]),
    ])
    return scene("One page of the planet list: the planet (its planetGUI scene in planetNode), its "
                 "name banner, and what opens it or the best distance on it.", root)


def planet_gui(p):
    pic = "planet/planet_big_%03d%s.png"
    root = node("Node", "planet_gui_%03d" % p, size=[200, 200], children=[
        sprite("glow", "particle/particle_ring.png", position=[100, 100], scale=3.4,
               color=[120, 200, 255], opacity=0),
        sprite("open", pic % (p, ""), position=[100, 100]),
        # The closed look has its padlock drawn in.
        sprite("closed", pic % (p, "_l"), position=[100, 100], visible=False),
    ])
    timeline = {
        "fps": 60, "duration": 240,
        "animations": [{"name": "unlock", "start": 0, "end": 119},
                       {"name": "locked", "start": 120, "end": 240}],
        "tracks": [
            {"node": "open", "property": "visible", "keys": [{"frame": 0, "value": True},
                                                             {"frame": 120, "value": False}]},
            {"node": "closed", "property": "visible", "keys": [{"frame": 0, "value": False},
                                                               {"frame": 120, "value": True}]},
            {"node": "open", "property": "position",
             "keys": [{"frame": 0, "value": [100, 100], "ease": "sineInOut"},
                      {"frame": 60, "value": [100, 108], "ease": "sineInOut"},
                      {"frame": 119, "value": [100, 100]}]},
            {"node": "glow", "property": "opacity",
             "keys": [{"frame": 0, "value": 40, "ease": "sineInOut"}, {"frame": 60, "value": 110,
                                                                       "ease": "sineInOut"},
                      {"frame": 119, "value": 40}, {"frame": 120, "value": 0}]},
            {"node": "closed", "property": "scale",
             "keys": [{"frame": 120, "value": 1, "ease": "sineInOut"},
                      {"frame": 180, "value": 1.04, "ease": "sineInOut"},
                      {"frame": 240, "value": 1}]},
        ],
    }
    return scene("Planet %d on its page: the open look bobs and glows (unlock), the closed look "
                 "shows its padlock and breathes (locked)." % p, root, timeline)


# --- dog screens ----------------------------------------------------------------------------------

def header_panel(name, title, extra, height=96):
    """A screen's top panel: the back button, a title and what the screen adds."""
    return panel(name, size=[320, height], backgroundPicture=G + "panel_top.png",
                 layout={"left": 0, "top": 0, "stretch": "width"}, children=[
        button("backBtn", G + "btn_back.png", scale=0.72, position=[30, height - 30]),
        text("titleText", title, 20, WHITE, position=[160, height - 30]),
    ] + extra)


def dog_selection_scene():
    # The title moves left to leave the balance room at the right of the first row.
    upper = header_panel("upperPanel", "Dog team", [
        button("previousBtn", G + "btn_left.png", scale=0.6, position=[30, 30]),
        sprite("planetSprite", G + "ui_team_planet_001.png", scale=0.55, position=[110, 30]),
        text("unlockText", "0", 22, CYAN, anchor=[1, 0.5], position=[186, 30], hAlign="right"),
        text("unlockOf", "/5 members", 13, DIM, anchor=[0, 0.5], position=[189, 28], hAlign="left"),
        button("nextBtn", G + "btn_right.png", scale=0.6, position=[290, 30]),
        star_counter(layout={"right": -6, "top": 8}),
    ])
    upper["children"][1]["position"] = [128, 66]
    root = panel("DogSelectionScene", size=[320, 480], children=[
        upper,
        node("ListView", "dogListView", size=[310, 376], direction="none", scrollBar=False, bounce=False,
             itemMargin=5, clipping=False, layout={"left": 5, "top": 100}),
    ])
    return scene("Dog selection: the team of one planet (five rows under the top panel), arrows to the "
                 "other teams.", root)


def dog_select_item():
    # The row's picture is stretched over 310 x 70: its border line runs about 8 points inside the
    # edges, so everything the row shows sits between y 10 and 62 and x 8 and 302.
    row_w, row_h = 310, 70

    def skill_line(name, icon, icon_name, text_name, level_name):
        return panel(name, size=[142, 16], anchor=[0, 1], children=[
            sprite(icon_name, icon, scale=0.45, position=[8, 8]),
            text(text_name, "", 11, WHITE, anchor=[0, 0.5], position=[20, 8], hAlign="left"),
            sprite(level_name, G + "ui_dog_abilitylevel01.png", scale=0.7, anchor=[1, 0.5],
                   position=[142, 8]),
        ])

    root = panel("DogSelectItemView", size=[row_w, row_h], children=[
        panel("basePanel", size=[row_w, row_h], touchEnabled=True, swallowTouches=False),
        node("ImageView", "unlockedBg", picture=G + "panel_item_on.png", size=[row_w, row_h],
             anchor=[0, 0]),
        node("ImageView", "normalBg", picture=G + "panel_item.png", size=[row_w, row_h], anchor=[0, 0]),
        sprite("dogSprite", "dog/dselect_dog1_unlock.png", scale=0.36, position=[40, 36]),
        # The locked icon in its unlock ring (the ring takes progressBg's place and scale), the
        # count under it.
        panel("dogIconPanel", size=[72, 70], position=[0, 0], children=[
            sprite("progressBg", G + "dselect_countup.png", scale=0.36, position=[40, 44], opacity=60),
            sprite("dogIconSprite", "dog/dselect_dog1.png", scale=0.32, position=[40, 44]),
            text("progressText", "", 10, WHITE, position=[40, 18]),
        ]),
        text("dogNameText", "Dog", 15, WHITE, anchor=[0, 0.5], position=[76, 51], hAlign="left"),
        panel("lockedInfoPanel", size=[142, 30], position=[76, 12], children=[
            # Small text: lighter than DIM so its thin strokes still read at 4.5:1 or more.
            text("dogInfoText", "", 10, [208, 214, 236], size=[142, 30], anchor=[0, 0], hAlign="left"),
        ]),
        panel("unlockedInfoPanel", size=[142, 32], position=[76, 10], children=[
            skill_line("suitPanel", G + "value_shield.png", "suitIcon", "suitName", "suitLevelIcon"),
            skill_line("masteryPanel", G + "value_energy.png", "masteryIcon", "masteryName",
                       "masteryLevelIcon"),
        ]),
        button("infoButton", G + "btn_info.png", scale=0.36, position=[150, 51]),
        button("selectBtn", G + "btn_small_blue.png", "Select", 16, scale=0.72, position=[260, 35]),
        button("InUseBtn", G + "btn_small_grey.png", "In use", 16, scale=0.72, position=[260, 35]),
        button("unlockBtn", G + "btn_small_yellow.png", "", scale=0.72, position=[260, 35], children=[
            sprite("costStar", G + "icon_star.png", scale=0.55, position=[22, 22]),
            text("cost", "0", 20, [90, 60, 0], anchor=[0, 0.5], position=[38, 22], hAlign="left"),
        ]),
        sprite("newLabel", G + "label_new.png", scale=0.55, position=[284, 58]),
    ])
    return scene("One dog of a team: portrait (or locked icon with its unlock progress), name, suit and "
                 "first mastery (or how it unlocks), and select / in use / price.", root)


def level_panel():
    # Pairs of sprites from the second child on: (step background, step fill) per level.
    children = [sprite("levelBase", G + "bar_frame.png", scale=[0.9, 0.6], anchor=[0, 0.5],
                       position=[0, 9])]
    for i in range(5):
        x = 12 + i * 34
        children.append(sprite("stepBg%d" % i, G + "bar_frame.png", scale=[0.14, 0.5], position=[x, 9],
                               opacity=90))
        children.append(sprite("step%d" % i, G + "bar_fill.png", scale=[0.14, 0.5], position=[x, 9],
                               visible=False))
    return panel("levelPanel", size=[180, 18], position=[70, 8], children=children)


def skill_panel(name, title, extra=None, height=130):
    return panel(name, size=[268, height], children=[
        text("sectionTitle", title, 12, PALE_CYAN, anchor=[0, 1], position=[10, height - 6], hAlign="left"),
        sprite("skillIcon", G + "suit_skill_01.png", scale=0.62, position=[36, height - 54]),
        text("skillName", "", 16, WHITE, anchor=[0, 0.5], position=[72, height - 36], hAlign="left"),
        text("skillInfo", "", 11, PALE_DIM, size=[190, 34], anchor=[0, 1], position=[72, height - 48],
             hAlign="left", vAlign="top"),
        level_panel(),
    ] + (extra or []))


def dialog_panel(name, children, size=(280, 340), title=None, y=0.5):
    kids = []
    if title:
        kids.append(sprite("ribbon", G + "ribbon.png", position=[size[0] / 2, size[1] - 4]))
        # The buttons' ink: white on the pink ribbon reads at 2.3:1.
        kids.append(text("titleText", title, 18, BUTTON_INK, position=[size[0] / 2, size[1] - 2]))
    return panel(name, size=list(size), backgroundPicture=G + "panel_dialog.png", anchor=[0.5, 0.5],
                 layout=at(0.5, y), children=kids + children)


def dog_info_layer():
    passive_extra = [
        button("unlockBtn", G + "btn_small_yellow.png", "", scale=0.8, position=[200, -22], children=[
            sprite("costStar", G + "icon_star.png", scale=0.55, position=[22, 22]),
            text("cost", "0", 20, [90, 60, 0], anchor=[0, 0.5], position=[38, 22], hAlign="left"),
        ]),
        button("selectBtn", G + "btn_small_blue.png", "Select", 18, scale=0.8, position=[200, -22]),
        button("InUseBtn", G + "btn_small_grey.png", "In use", 18, scale=0.8, position=[200, -22]),
    ]
    # The dog's name on the ribbon (in the buttons' ink, as white on pink reads at 2.3:1) and its
    # portrait under it, then the two skills.
    main = dialog_panel("mainPanel", [
        text("dogNameText", "", 18, BUTTON_INK, position=[140, 338]),
        sprite("dogSprite", "dog/dselect_dog1_unlock.png", scale=0.36, position=[140, 284]),
        panel("activePanel", size=[268, 100], position=[6, 158],
              children=skill_panel("activeInner", "Suit skill", height=100)["children"]),
        panel("passivePanel", size=[268, 100], position=[6, 56],
              children=skill_panel("passiveInner", "Mastery", passive_extra, height=100)["children"]),
        button("cancelBtn", G + "btn_close.png", scale=0.7, position=[262, 322]),
    ], size=(280, 340), title=None, y=0.47)
    main["children"].insert(0, sprite("ribbon", G + "ribbon.png", position=[140, 336]))
    root = panel("DogInfoLayer", size=[320, 480], children=[
        dim_layer(),
        star_counter(layout={"left": 8, "top": 8}),
        main,
    ])
    return scene("A dog's details: its name and portrait, its suit skill and first mastery with level "
                 "steps, and buy / select / in use.", root)


def announcement(name, comment, extra, ok_title="OK"):
    main = dialog_panel("mainPanel", extra + [
        button("okBtn", G + "btn_wide_green.png", ok_title, 22, scale=0.9, position=[140, 44]),
    ], title=None)
    root = panel(name, size=[320, 480], children=[dim_layer(), main])
    return scene(comment, root)


def buy_new_dog_layer():
    doc = announcement("BuyNewDogLayer", "A dog just bought: its portrait and name.", [
        text("headline", "New dog!", 24, GOLD, position=[140, 306]),
        sprite("dogSprite", "dog/dselect_dog1_unlock.png", position=[140, 190]),
        text("dogName", "", 20, WHITE, position=[140, 104]),
    ])
    doc["root"]["children"].insert(1, star_counter(layout={"left": 8, "top": 8}))
    return doc


def unlock_dog_layer():
    return announcement("UnlockDogLayer", "A dog unlocked by a record after a run.", [
        text("headline", "Dog unlocked!", 22, GOLD, position=[140, 312]),
        sprite("dogSprite", "dog/dselect_dog1_unlock.png", scale=0.85, position=[140, 218]),
        text("dogName", "", 20, WHITE, position=[140, 144]),
        text("progress", "", 14, CYAN, position=[140, 122]),
        text("info", "", 12, DIM, size=[240, 30], position=[140, 94]),
    ])


def dog_suggestion_layer():
    main = dialog_panel("mainPanel", [
        text("headline", "Try a new dog?", 20, GOLD, position=[140, 306]),
        node("Node", "dogDetailNode", position=[16, 160], scale=0.8, visible=False),
        # The price with a star before it, "to unlock" after it (DogSuggestionLayer centres the two).
        button("unlockButton", G + "btn_wide_yellow.png", "", 16, color=[90, 60, 0], scale=0.9,
               position=[140, 92], children=[
            sprite("costStar", G + "icon_star.png", scale=0.6, position=[40, 28]),
            text("cost", "", 15, [90, 60, 0], anchor=[0, 0.5], position=[54, 28], hAlign="left"),
        ]),
        button("closeButton", G + "btn_small_grey.png", "No thanks", 15, scale=0.8, position=[140, 38]),
    ])
    root = panel("DogSuggestionLayer", size=[320, 480], children=[
        dim_layer(), main,
        panel("starValueNode", size=[120, 40], layout={"left": 8, "top": 8}, children=[
            sprite("starIcon", G + "icon_star.png", position=[22, 20], scale=0.8),
            text("value", "0", 20, GOLD, anchor=[0, 0.5], position=[42, 20], hAlign="left")]),
    ])
    return scene("After a run: the offer of one dog for stars (its row in the middle).", root)


def unlock_planet_layer():
    main = dialog_panel("mainPanel", [
        text("headline", "New planet open!", 22, GOLD, position=[140, 310]),
        node("Node", "planetNode", scale=0.8, position=[140, 190]),
        sprite("nameSprite", "planet/planet_002_name.png", position=[140, 96]),
        button("okBtn", G + "btn_wide_green.png", "OK", 22, scale=0.8, position=[140, 40]),
    ])
    root = panel("UnlockPlanetLayer", size=[320, 480], children=[dim_layer(), main])
    return scene("A planet just opened: the planet and its name.", root)


# --- star shop -------------------------------------------------------------------------------------

def coin_shop_scene():
    # The balance on the header's second row, left; "You need N more stars" comes up at its right
    # (CoinShopSceneLayer::showMissingStars).
    top = header_panel("topPanel", "Star shop", [
        star_counter(layout={"left": 10, "bottom": 14}),
    ], height=96)
    progress = panel("ProgressLayer", size=[320, 480], layout={"stretch": "both"},
                     backgroundColor=[8, 10, 30], backgroundOpacity=190, touchEnabled=True,
                     children=[text("message", "Connecting\nto the store...", 18, WHITE,
                                    layout=at(0.5, 0.5))])
    alert = panel("AlertLayer", size=[320, 480], layout={"stretch": "both"}, visible=False,
                  backgroundColor=[8, 10, 30], backgroundOpacity=170, touchEnabled=True, children=[
        dialog_panel("alertPanel", [
            text("title", "", 20, GOLD, position=[130, 196]),
            text("info", "", 15, WHITE, size=[220, 80], position=[130, 124]),
            panel("buyStarPanel", size=[220, 60], position=[20, 96], children=[
                sprite("starIcon", G + "icon_star.png", position=[70, 30]),
                text("amount", "", 28, GOLD, anchor=[0, 0.5], position=[94, 30], hAlign="left"),
            ]),
            button("confirmBtn", G + "btn_small_green.png", "OK", 18, position=[130, 40]),
        ], size=(260, 240)),
    ])
    # The waiting layer lies under the header, so its back button still works while the store is
    # asked; the outcome alert covers everything.
    root = panel("CoinShopScene", size=[320, 480], children=[
        node("ScrollView", "subPanel", size=[304, 360], direction="vertical", scrollBar=False,
             innerSize=[304, 360], layout={"left": 8, "top": 104, "bottom": 8, "stretch": "height"}),
        text("err_msg", "", 20, WHITE, visible=False, layout=at(0.5, 0.5)),
        progress, top, alert,
    ])
    return scene("The star shop: the packs as rows under the top panel; the progress panel and the "
                 "outcome alert cover it.", root)


def coin_shop_item():
    w, h = 304, 84
    root = panel("CoinShopItemView", size=[w, h], children=[
        node("ImageView", "rowBg", picture=G + "panel_item.png", size=[w, h], anchor=[0, 0]),
        sprite("icon", G + "ui_shop_item1.png", scale=0.8, position=[44, 42]),
        panel("info", size=[150, 64], position=[86, 10], children=[
            text("content", "", 24, GOLD, anchor=[0, 0.5], position=[0, 44], hAlign="left"),
            text("title", "", 13, WHITE, anchor=[0, 0.5], position=[0, 16], hAlign="left"),
        ]),
        panel("infoSpecial", size=[150, 64], position=[86, 10], visible=False, children=[
            text("specialText", "Free stars\nfor a kind word", 13, WHITE, anchor=[0, 0.5],
                 position=[0, 32], hAlign="left"),
        ]),
        panel("blueActionInfo", size=[150, 64], position=[86, 10], visible=False),
        # A deep pink: white on the art's light pink reads at 3.5:1.
        panel("alertImage", size=[84, 18], backgroundColor=[184, 30, 98], anchor=[0.5, 0.5],
              position=[48, 78], children=[text("alertText", "", 10, WHITE, position=[42, 9])]),
        button("purchaseBtn", G + "btn_small_green.png", "", 16, scale=0.78, position=[252, 42]),
    ])
    return scene("One star pack: its icon, amount and title, a tag and the price button.", root)


# --- writing --------------------------------------------------------------------------------------

def files():
    out = {"MainSceneLayer.csb": main_scene(), "PlanetItemView.csb": planet_item()}
    out.update({
        "DogSelectionScene.csb": dog_selection_scene(), "DogSelectItemView.csb": dog_select_item(),
        "DogInfoLayer.csb": dog_info_layer(), "BuyNewDogLayer.csb": buy_new_dog_layer(),
        "UnlockDogLayer.csb": unlock_dog_layer(), "DogSuggestionLayer.csb": dog_suggestion_layer(),
        "UnlockPlanetLayer.csb": unlock_planet_layer(), "CoinShopScene.csb": coin_shop_scene(),
        "CoinShopItemView.csb": coin_shop_item(),
    })
    for p in range(1, PLANET_COUNT + 1):
        out["planetGUI/planet_gui_%03d.csb" % p] = planet_gui(p)
    return out


def write(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text_ = json.dumps(doc, indent=1, ensure_ascii=False) + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text_)


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else "assets"
    for name, doc in files().items():
        write(os.path.join(assets, "animation", name), doc)


if __name__ == "__main__":
    main()
