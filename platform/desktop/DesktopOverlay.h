// The panels the desktop services draw over the running game (the store sheet, the video, the
// leaderboard, the rating prompt): a shade over the whole screen that takes every touch and the
// back key, a card in the middle with texts and buttons, kept centred when the window is resized.
// Built from engine nodes; the pictures and the font are the game's own assets.
//
// The overlay lives in the running scene at a z above everything. If that scene goes away while
// the overlay is open (the game changed screens), onGone runs once, so the service can answer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/nodes/LayerColor.h"

namespace eng {

class EventListenerKeyboard;
class EventListenerTouchOneByOne;
namespace ui {
class Button;
class Layout;
class Text;
}  // namespace ui

class DesktopOverlay : public Layer {
public:
    static constexpr int kZOrder = 10000;
    static constexpr const char* kFont = "Caviar_Dreams_Bold.ttf";
    static constexpr const char* kCardPicture = "guiImage/panel_dialog.png";
    // Titles on the light button pictures (the art's deep indigo).
    static constexpr Color3B kButtonInk{36, 28, 72};

    // A card of the given size (design points) over the running scene; nullptr without a scene.
    static DesktopOverlay* open(const std::string& name, const Size& cardSize, uint8_t shadeOpacity = 190);

    // Parts placed on the card, positions relative to its bottom-left corner.
    ui::Text* addText(const std::string& name, const std::string& text, float fontSize, const Vec2& at,
                      const Color3B& color = Color3B::WHITE, float width = 0.f);
    ui::Button* addButton(const std::string& name, const std::string& title, const std::string& picture,
                          const Vec2& at, std::function<void()> onClick, float scale = 0.8f,
                          float fontSize = 22.f);
    ui::Layout* card() const { return mCard; }

    // Back key (Escape); by default the overlay ignores it but keeps it from the game.
    std::function<void()> onBack;
    // The scene left while the overlay was still open.
    std::function<void()> onGone;

    // Removes the overlay (at the end of this frame's callbacks); onGone does not run.
    void close();
    bool isClosed() const { return mClosed; }

    bool init() override;
    void onEnter() override;
    void onExit() override;

private:
    void layoutCard();
    Size mCardSize;
    LayerColor* mShade = nullptr;
    ui::Layout* mCard = nullptr;
    EventListenerTouchOneByOne* mTouchListener = nullptr;
    EventListenerKeyboard* mKeyListener = nullptr;
    int mViewListener = 0;
    bool mClosed = false;
};

}  // namespace eng
