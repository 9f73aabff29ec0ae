#!/usr/bin/python3
"""Writes the scene files of the online services (docs/scene-format.md) into assets/animation/:
UpdateNoticeLayer.csb (the update notice: "mainPanel" with "messageText", "closeButton",
"updateButton") and ShareImage.csb (the shared score picture: "character", "scoreText").

Uses the helpers of tools/gen_screens.py so the notice looks like the other dialogs.
Run: /usr/bin/python3 tools/gen_service_scenes.py [ASSETS_DIR]   (default: assets). Deterministic.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_screens import (CYAN, G, GOLD, WHITE, at, button, dialog_panel, dim_layer,  # noqa: E402
                         panel, pop_in_timeline, scene, sprite, text, write)


# The message's colour: the menus' dim blue-grey reads at 4.1:1 on the card's lightest part (under
# the message's first lines); this lighter one at 5.4:1.
MESSAGE = [210, 216, 238]


def update_notice_layer():
    main = dialog_panel("mainPanel", [
        text("headText", "A new version\nis available", 20, GOLD, position=[140, 270], size=[250, 56]),
        text("messageText", "", 14, MESSAGE, position=[140, 170], size=[240, 120]),
        button("updateButton", G + "btn_wide_green.png", "Update", 22, scale=0.9, position=[140, 50]),
        button("closeButton", G + "btn_close.png", scale=0.8, position=[262, 322]),
    ], size=(280, 340), title=None)
    root = panel("UpdateNoticeLayer", size=[320, 480], children=[dim_layer(), main])
    return scene("The update notice: what is new, Update opens the store page; the close button is "
                 "hidden when the update is required.", root, timeline=pop_in_timeline("mainPanel"))


def share_image():
    # A fixed 320 x 480 picture (it is rendered off screen, not laid out on a device).
    root = panel("ShareImage", size=[320, 480], children=[
        sprite("background", "lowres/BGMain.png", position=[160, 240]),
        text("titleText", "Zigwalk", 40, CYAN, position=[160, 420], size=[300, 56]),
        sprite("character", "dog/dselect_dog1_unlock.png", position=[160, 250], scale=1.4),
        text("scoreText", "0 metres", 34, GOLD, position=[160, 120], size=[300, 48]),
        text("taglineText", "How far can your dog climb?", 14, WHITE, position=[160, 64], size=[300, 24]),
    ])
    return scene("The shared score picture: the selected dog and the distance of the run.", root)


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else "assets"
    write(os.path.join(assets, "animation", "UpdateNoticeLayer.csb"), update_notice_layer())
    write(os.path.join(assets, "animation", "ShareImage.csb"), share_image())


if __name__ == "__main__":
    main()
