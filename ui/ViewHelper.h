// Shared presentation helpers of every screen: fading one-line alerts, back-button wiring,
// animation nodes from scene files, buttons, and drawing lines and pie sectors into draw nodes.
// Angles of drawPie and convertBearingCoordinate are bearings: degrees, 0 straight up, clockwise.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Math.h"

namespace eng {
class DrawNode;
class Node;
namespace ui {
class Button;
}
}  // namespace eng

class ViewHelper {
public:
    enum class BackHandleType : int {
        PopScene = 0,          // the running scene is popped
        RemoveFromParent = 1,  // the given node removes itself from its parent
    };

    // The alert font; drawn at twice the size and scaled by half for crisp text.
    static constexpr const char* kFadeAlertFont = "Caviar_Dreams_Bold.ttf";
    static constexpr eng::Color3B kFadeBacking{8, 10, 30};
    static constexpr uint8_t kFadeBackingOpacity = 220;
    static constexpr float kFadeBackingInset = 24.f;
    static constexpr const char* kFadeBackingName = "noticeBacking";

    // A one-line alert added to `parent` that waits 1 s, fades out over 0.5 s and removes itself.
    static void showFadeAlert(eng::Node* parent, const std::string& text, const eng::Vec2& position,
                              float size, const eng::Color3B& color);
    // The same on a dark backing, for a line over a busy background (centred at height y).
    // The same, wrapped at `wrapWidth` points (half the window's width above).
    static void showFadeAlert(eng::Node* parent, const std::string& text, const eng::Vec2& position,
                              float size, const eng::Color3B& color, float wrapWidth);
    static void showFadeAlertOnBacking(eng::Node* parent, const std::string& text, float y, float size,
                                       const eng::Color3B& color);
    // The same, centred horizontally at height y.
    static void showFadeAlert(eng::Node* parent, const std::string& text, float y, float size,
                              const eng::Color3B& color);

    // On the button's touch end: pops the running scene or removes `node` from its parent.
    static void addBackButtonListener(eng::Node* node, eng::Node* button, BackHandleType handleType);
    // Sets touch swallowing when `node` is a widget; anything else is ignored.
    static void setWidgetSwallowTouches(eng::Node* node, bool swallow);

    // A node from the scene file playing one of its timeline animations, or nullptr (logged).
    // Only a non-looping animation with removeAtEnd removes the node (and then calls endCallback).
    static eng::Node* createAnimationNode(const std::string& csbName, const std::string& animationName,
                                          bool loop, bool removeAtEnd, std::function<void()> endCallback);

    static eng::ui::Button* createButton(const std::string& title, float fontSize, const eng::Color3B& color);

    static void drawLine(eng::DrawNode* drawNode, const eng::Vec2& from, const eng::Vec2& to, float width,
                         const eng::Color4F& color);
    // A filled sector from startAngle to endAngle (bearings), one arc segment per 2 degrees and
    // at least 5.
    static void drawPie(eng::DrawNode* drawNode, float radius, float startAngle, float endAngle,
                        const eng::Color4F& color, const eng::Vec2& centre);
    // The number of arc segments drawPie uses for a range of degrees.
    static int pieSegmentCount(float range);
    // (distance sin b, distance cos b) for bearing b in degrees.
    static eng::Vec2 convertBearingCoordinate(float distance, float bearing);
};
