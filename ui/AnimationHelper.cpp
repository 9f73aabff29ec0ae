/*
 * Builds short action sequences and either runs them on a node or returns them for the caller to
 * run. The jelly and move effects pair a relative action with its reverse, so a round ends where
 * it began, and leave the repeat count to repeated(). No effect here stops an action already
 * running on the node.
 */
#include "ui/AnimationHelper.h"

#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/core/Log.h"
#include "engine/nodes/Node.h"
#include "ui/PopTextAction.h"

namespace {

// `repeat` > 0 runs the action that many times, anything else forever.
eng::Action* repeated(eng::FiniteTimeAction* action, int repeat) {
    // The cast relies on the check before it: a negative count would turn into a huge unsigned
    // one.
    if (repeat > 0) return eng::Repeat::create(action, static_cast<unsigned>(repeat));
    return eng::RepeatForever::create(action);
}

}  // namespace

void AnimationHelper::setJellyEffect(eng::Node* node, float duration, float scale, int repeat) {
    if (!node) return;
    eng::ScaleBy* grow = eng::ScaleBy::create(duration / 2.f, scale);
    node->runAction(repeated(eng::Sequence::create(grow, grow->reverse()), repeat));
}

void AnimationHelper::setMoveUpEffect(eng::Node* node, float duration, float distance, bool up, int repeat) {
    if (!node) return;
    // Only `up` decides the direction: a distance of -20 with `up` set still moves by +20.
    const float d = std::fabs(distance);
    // Each way takes the full duration, so a round lasts twice that, while a jelly round fits into
    // one duration.
    eng::MoveBy* move = eng::MoveBy::create(duration, eng::Vec2(0.f, up ? d : -d));
    eng::FiniteTimeAction* there = eng::EaseOut::create(move, 1.f);
    eng::FiniteTimeAction* back = eng::EaseIn::create(move->reverse(), 1.f);
    node->runAction(repeated(eng::Sequence::create(there, back), repeat));
}

void AnimationHelper::setAlphaBlink(eng::Node* node, float duration, int cycles, uint8_t opacity,
                                    uint8_t backOpacity, std::function<void()> callback) {
    if (!node) return;
    float half = duration * 0.5f;
    // With duration 3 and 3 cycles, half goes from 1.5 to 0.5: two fades of 0.5 make a cycle of 1,
    // and three cycles fill the 3. For a single or endless blink, duration is the length of one
    // cycle.
    if (cycles > 1) half = half / float(cycles);
    ENG_LOGD("cycleDuration=%f", double(half));

    eng::Sequence* cycle =
        eng::Sequence::create(eng::FadeTo::create(half, opacity), eng::FadeTo::create(half, backOpacity));
    // Has to return before the finishing step is built, since a step placed after an endless
    // action would never be reached.
    if (cycles <= 0) {
        node->runAction(eng::RepeatForever::create(cycle));
        return;
    }
    eng::FiniteTimeAction* blinks =
        cycles > 1
            ? static_cast<eng::FiniteTimeAction*>(eng::Repeat::create(cycle, static_cast<unsigned>(cycles)))
            : cycle;
    // The callback is captured by copy because it runs long after this call has returned. Opacity
    // is reset first, so a callback that sets its own opacity has the last word.
    auto finish = eng::CallFunc::create([node, callback]() {
        node->setOpacity(255);
        if (callback) callback();
    });
    node->runAction(eng::Sequence::create(blinks, finish));
}

void AnimationHelper::popTextEffect(eng::Node* node, eng::ui::Text* text, int from, int to) {
    if (!node) return;
    PopTextAction* action = PopTextAction::create(text, from, to);
    if (action) node->runAction(action);
}

eng::ActionInterval* AnimationHelper::getCurveAction(const eng::Vec2& from, const eng::Vec2& to,
                                                     float duration) {
    // Leaves horizontally (first control level with the start) and arrives vertically.
    eng::BezierPath path;
    // From (0, 0) to (100, 200) the first control is (100, 0). `from` only shapes the curve and is
    // not handed to the action, so it should match the node's position when the flight starts.
    path.control1 = eng::Vec2(to.x, from.y);
    path.control2 = to;
    path.end = to;
    return eng::BezierTo::create(duration, path);
}

eng::ActionInterval* AnimationHelper::getScaleUpAction(float scale, float scaleDuration, float fadeDuration) {
    // The steps run one after the other, taking scaleDuration + fadeDuration together. The node
    // stays scaled and in its parent afterwards.
    return eng::Sequence::create(eng::EaseOut::create(eng::ScaleBy::create(scaleDuration, scale), 5.f),
                                 eng::EaseIn::create(eng::FadeOut::create(fadeDuration), 2.f));
}
