/*
 * Static helpers that keep no state between calls apart from the point buffer in drawPie. The
 * plain alerts pass from one overload to the next until the one with a wrap width builds the
 * label; the alert on a backing builds its own small node tree. Both kinds end in an action
 * sequence that removes them, so the caller has nothing to clean up. drawPie takes its number of
 * steps from pieSegmentCount and its rim points from convertBearingCoordinate. A null parent or
 * draw node makes the call do nothing.
 */
#include "ui/ViewHelper.h"

#include <cmath>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Node.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"

void ViewHelper::showFadeAlert(eng::Node* parent, const std::string& text, const eng::Vec2& position,
                               float size, const eng::Color3B& color) {
    // Half the window width: drawn at twice the size and halved, it wraps at the window width.
    showFadeAlert(parent, text, position, size, color, 0.5f * eng::Director::instance().getWinSize().width);
}

void ViewHelper::showFadeAlert(eng::Node* parent, const std::string& text, const eng::Vec2& position,
                               float size, const eng::Color3B& color, float wrapWidth) {
    if (!parent) return;
    // Font size and wrap width are doubled together and the scale of 0.5 halves both, so lines
    // break as they would at the asked size: size 16 with wrapWidth 320 is laid out at 32 and 640.
    // Changing only one of the three would alter the text's size or its line breaks.
    eng::Label* label = eng::Label::createWithTTF(
        text, kFadeAlertFont, 2.f * size, eng::Size(2.f * wrapWidth, 0.f), eng::TextHAlignment::Center);
    if (!label) return;
    label->setPosition(position);
    label->setTextColor(eng::Color4B(color, 255));
    label->setScale(0.5f);
    parent->addChild(label);
    // The removal must come last: the label waits and fades for 1.5 s in all, and then leaves its
    // parent.
    label->runAction(eng::Sequence::create(eng::DelayTime::create(1.f), eng::FadeOut::create(0.5f),
                                           eng::RemoveSelf::create()));
}

void ViewHelper::showFadeAlertOnBacking(eng::Node* parent, const std::string& text, float y, float size,
                                        const eng::Color3B& color) {
    if (!parent) return;
    const float winWidth = eng::Director::instance().getWinSize().width;
    // Wraps a little inside the screen's width (drawn at twice the size, like the plain alert).
    const float wrap = winWidth - 2.f * kFadeBackingInset;
    // In a window 320 wide the wrap is 320 - 2 * 24 = 272, so the text is laid out at 544 and
    // shown at half that.
    eng::Label* label = eng::Label::createWithTTF(text, kFadeAlertFont, 2.f * size,
                                                  eng::Size(2.f * wrap, 0.f), eng::TextHAlignment::Center);
    if (!label) return;
    // One node carries backing and text, so a single position and a single fade serve both.
    eng::Node* alert = eng::Node::create();
    // The content size does not include the node's scale, so the doubled text has to be halved
    // here to get the size seen on screen.
    const eng::Size textSize = label->getContentSize() * 0.5f;
    // The backing is as large as the text plus a margin, so no star or button behind it shows
    // through the letters; it fades with the text (opacity cascades).
    const float margin = 0.6f * size;
    // The margin is applied in full on the left and right but by half above and below: at size 20
    // it is 12, making the backing 24 wider and 12 higher than the text.
    auto* backing = eng::LayerColor::create(eng::Color4B(kFadeBacking, kFadeBackingOpacity),
                                            textSize.width + 2.f * margin, textSize.height + margin);
    if (backing) {
        // Named so that a test can find the notice on the screen.
        backing->setName(kFadeBackingName);
        // Moved left and down by half its size, the backing is centred on the alert's origin,
        // where the label stands too.
        backing->setPosition(-backing->getContentSize().width * 0.5f,
                             -backing->getContentSize().height * 0.5f);
        // Goes in before the label, so that it is drawn beneath the text.
        alert->addChild(backing);
    }
    label->setTextColor(eng::Color4B(color, 255));
    label->setScale(0.5f);
    alert->addChild(label);
    alert->setPosition(winWidth * 0.5f, y);
    parent->addChild(alert);
    alert->runAction(eng::Sequence::create(eng::DelayTime::create(1.f), eng::FadeOut::create(0.5f),
                                           eng::RemoveSelf::create()));
}

void ViewHelper::showFadeAlert(eng::Node* parent, const std::string& text, float y, float size,
                               const eng::Color3B& color) {
    const float winWidth = eng::Director::instance().getWinSize().width;
    // Goes through the position overload, so the text wraps at the window width and a null parent
    // is caught there.
    showFadeAlert(parent, text, eng::Vec2(winWidth * 0.5f, y), size, color);
}

void ViewHelper::addBackButtonListener(eng::Node* node, eng::Node* button, BackHandleType handleType) {
    // dynamic_cast gives null for a null pointer as well, so a missing button and a node that is
    // no widget both end without a listener.
    auto* widget = dynamic_cast<eng::ui::Widget*>(button);
    if (!widget) return;
    // The node is not retained: a screen's back button lives inside the node it removes.
    widget->addTouchEventListener([node, handleType](eng::Ref*, eng::ui::Widget::TouchEventType type) {
        // The listener is called for the other stages of a touch too; acting on those would leave
        // the screen before the finger is lifted.
        if (type != eng::ui::Widget::TouchEventType::Ended) return;
        switch (handleType) {
            case BackHandleType::PopScene:
                eng::Director::instance().popScene();
                break;
            case BackHandleType::RemoveFromParent:
                // This may destroy the node together with the button and this listener, so nothing
                // captured may be used afterwards.
                if (node) node->removeFromParent();
                break;
            default:
                ENG_LOGW("addBackButtonListener: unknown handleType");
                break;
        }
    });
}

void ViewHelper::setWidgetSwallowTouches(eng::Node* node, bool swallow) {
    auto* widget = dynamic_cast<eng::ui::Widget*>(node);
    if (widget) widget->setSwallowTouches(swallow);
}

eng::Node* ViewHelper::createAnimationNode(const std::string& csbName, const std::string& animationName,
                                           bool loop, bool removeAtEnd, std::function<void()> endCallback) {
    // The node is returned without a parent; the caller has to add it to one for it to be seen.
    eng::Node* node = eng::SceneLoader::createNode(csbName);
    if (!node) {
        ENG_LOGE("addCsbEffectByName. cannot create the node: %s", csbName.c_str());
        return nullptr;
    }
    eng::Timeline* timeline = eng::SceneLoader::createTimeline(csbName);
    if (!timeline) {
        ENG_LOGE("addCsbAnimeByName:. cannot create the timeLine: %s", csbName.c_str());
        return nullptr;
    }
    node->runAction(timeline);
    // Lets a caller who holds only the node get at its timeline.
    node->setUserObject(timeline);
    timeline->play(animationName, loop);
    if (!loop && removeAtEnd) {
        // The timeline belongs to the node, so the node outlives this callback's start; keep it
        // alive until the callback has run.
        timeline->setAnimationEndCallFunc(animationName, [node, endCallback]() {
            // Must come before the removal, which may drop the last other reference. Held to the
            // end of the block, it keeps the timeline and this callback's captures valid while
            // endCallback runs.
            eng::RefPtr<eng::Node> keep(node);
            node->removeFromParent();
            if (endCallback) endCallback();
        });
    }
    return node;
}

eng::ui::Button* ViewHelper::createButton(const std::string& title, float fontSize,
                                          const eng::Color3B& color) {
    eng::ui::Button* button = eng::ui::Button::create();
    if (!button) return nullptr;
    button->setTitleText(title);
    button->setTitleFontSize(fontSize);
    button->setTitleColor(color);
    return button;
}

void ViewHelper::drawLine(eng::DrawNode* drawNode, const eng::Vec2& from, const eng::Vec2& to, float width,
                          const eng::Color4F& color) {
    if (!drawNode) return;
    // drawSegment takes a radius, the reach to each side of the line, so a width of 3 is passed as
    // 1.5.
    drawNode->drawSegment(from, to, width * 0.5f, color);
}

int ViewHelper::pieSegmentCount(float range) {
    // The half is cut to a whole number: 90 degrees give 45 segments and 13 give 6, while 9 give 4
    // and are raised to 5. Zero and negative ranges also end at 5, so drawPie never divides by
    // zero.
    int segments = static_cast<int>(range * 0.5f);
    if (segments <= 4) segments = 5;
    return segments;
}

void ViewHelper::drawPie(eng::DrawNode* drawNode, float radius, float startAngle, float endAngle,
                         const eng::Color4F& color, const eng::Vec2& centre) {
    if (!drawNode) return;
    const float range = endAngle - startAngle;
    const int segments = pieSegmentCount(range);
    // Kept between calls: a pie redrawn every frame (a progress ring) allocates nothing once warm.
    static std::vector<eng::Vec2> points;
    points.clear();
    // Room for the centre and for both ends of the arc: 45 segments need 46 rim points, 47 in all.
    points.reserve(static_cast<size_t>(segments) + 2);
    points.push_back(centre);
    for (int i = 0; i <= segments; ++i) {
        // Each bearing is worked out from the index rather than by adding steps, so rounding
        // errors do not build up towards endAngle.
        const float bearing = startAngle + range * float(i) / float(segments);
        points.push_back(centre + convertBearingCoordinate(radius, bearing));
    }
    drawNode->drawPolygon(points, color, 0.f, color);
}

eng::Vec2 ViewHelper::convertBearingCoordinate(float distance, float bearing) {
    const float theta = bearing * float(M_PI) / 180.f;
    // Sine gives x and cosine y, the reverse of the usual angle from the x axis: at distance 10,
    // bearing 0 is (0, 10) and bearing 90 is (10, 0), apart from rounding.
    return eng::Vec2(distance * std::sin(theta), distance * std::cos(theta));
}
