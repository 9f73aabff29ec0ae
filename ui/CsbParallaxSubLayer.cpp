/*
 * Stacks copies of one scene file and moves the layer by the scroll distance modulo one section,
 * so a finite stack looks endless. setupCsbByName() measures the section before it counts and adds
 * the copies, and setScrollY() then wraps by the section height.
 */
#include "ui/CsbParallaxSubLayer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scenefile/SceneLoader.h"
#include "util/StringHelper.h"

CsbParallaxSubLayer* CsbParallaxSubLayer::create(const eng::Size& size, const eng::Vec2& speed) {
    return createSized<CsbParallaxSubLayer>(size, speed);
}

void CsbParallaxSubLayer::setupCsbByName(const std::string& csbName) {
    // Loaded only to be measured; the copies shown are loaded separately.
    eng::Node* first = eng::SceneLoader::createNode(csbName);
    if (!first) return;  // logged by the loader
    const eng::Size section = first->getContentSize();
    ENG_LOGD("DEBUG: CsbParallax: %s", kelvane::StringHelper::sizeToStr(section).c_str());
    if (section.height <= 0.f) {
        ENG_LOGW("CsbParallaxSubLayer: %s has no height; nothing to repeat", csbName.c_str());
        return;
    }
    defineSectionSize(section);
    addCsbToLayer(csbName, sectionCountFor(section.height));
    centreHorizontally(section.width);
}

void CsbParallaxSubLayer::addCsbToLayer(const std::string& csbName, int count) {
    float y = 0.f;
    for (int i = 0; i < count; ++i) {
        eng::Node* copy = eng::SceneLoader::createNode(csbName);
        if (!copy) return;
        copy->setAnchorPoint(eng::Vec2{0.f, 0.f});
        copy->setPosition(0.f, y);
        addChild(copy);
        y += copy->getContentSize().height;
    }
}

void CsbParallaxSubLayer::setScrollY(float y) {
    const float section = mSectionSize.height;
    const float d = y * mSpeedY;
    // With a section of 500, y = 1200 and speed 0.5, d is 600 and the layer sits 100 below its
    // origin. Without a section height it moves unwrapped, as fmod by zero gives NaN.
    setPositionY(mOriginOffset.y - (section > 0.f ? std::fmod(d, section) : d));
}
