// Small action recipes shared by the screens: jelly, bobbing, opacity blink, counting-up numbers,
// curved flights and scale-up-and-fade. Each setter does nothing when the node is missing.
#pragma once

#include <functional>

#include "engine/core/Math.h"

namespace eng {
class ActionInterval;
class Node;
namespace ui {
class Text;
}
}  // namespace eng

class AnimationHelper {
public:
    // Scale by `scale` over duration / 2 and back; `repeat` times when > 0, forever otherwise.
    static void setJellyEffect(eng::Node* node, float duration, float scale, int repeat);
    // Move up (or down) by |distance| eased out, then back eased in; repeated like the jelly.
    static void setMoveUpEffect(eng::Node* node, float duration, float distance, bool up, int repeat);
    // Fade to `opacity` and back to `backOpacity`, `cycles` times within `duration`, then opacity
    // 255 and the callback; cycles <= 0 blinks forever (no callback).
    static void setAlphaBlink(eng::Node* node, float duration, int cycles, uint8_t opacity,
                              uint8_t backOpacity, std::function<void()> callback);
    // Runs a PopTextAction counting the text from `from` to `to` on `node`.
    static void popTextEffect(eng::Node* node, eng::ui::Text* text, int from, int to);
    // A cubic Bezier flight to `to` that leaves horizontally and arrives vertically.
    static eng::ActionInterval* getCurveAction(const eng::Vec2& from, const eng::Vec2& to, float duration);
    // Scale by `scale` (ease out, rate 5), then fade out (ease in, rate 2).
    static eng::ActionInterval* getScaleUpAction(float scale, float scaleDuration, float fadeDuration);
};
