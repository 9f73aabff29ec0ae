/*
 * Paints a panel in layers around the ordinary node traversal. visit works out the panel's world
 * transform, opacity and tint, passes them to drawBackground, runs Node::visit under an optional
 * scissor, then calls drawForeground. The two hooks receive values already combined with the
 * parent's, while Node::visit is handed the parent's values as they came in.
 */
#include "engine/ui/Layout.h"

#include "engine/render/Renderer.h"
#include "engine/ui/UiDraw.h"

namespace eng::ui {

Layout* Layout::create() {
    return createNode<Layout>();
}

bool Layout::init() {
    if (!Widget::init()) return false;
    setAnchorPoint({0.f, 0.f});
    return true;
}

// Choosing a colour also switches the fill on, so a caller that only wants to store one must
// disable it afterwards.
void Layout::setBackGroundColor(const Color3B& color) {
    mBackgroundColor = color;
    mBackgroundColorEnabled = true;
}

bool Layout::setBackGroundImage(const std::string& picture) {
    mBackgroundPicture = picture;
    mBackgroundImage = picture.empty() ? nullptr : draw::createPicture(picture);
    return picture.empty() || mBackgroundImage;
}

void Layout::drawBackground(Renderer& renderer, const AffineTransform& world, uint8_t opacity,
                            const Color3B& color) {
    if (mBackgroundColorEnabled) {
        // Channels multiply as fractions of 255, so 200 tinted by 128 gives 25600 / 255 = 100, and
        // a tint of 255 changes nothing.
        Color3B c{static_cast<uint8_t>(unsigned(mBackgroundColor.r) * color.r / 255),
                  static_cast<uint8_t>(unsigned(mBackgroundColor.g) * color.g / 255),
                  static_cast<uint8_t>(unsigned(mBackgroundColor.b) * color.b / 255)};
        draw::drawColorRect(renderer, world, mContentSize, c,
                            static_cast<uint8_t>(unsigned(mBackgroundOpacity) * opacity / 255));
    }
    if (mBackgroundImage) {
        // Fitted on every draw, so the picture follows the panel's size without a resize hook.
        draw::fitPicture(mBackgroundImage, mContentSize);
        draw::visitRenderer(mBackgroundImage, renderer, world, opacity, color);
    }
}

void Layout::visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity,
                   const Color3B& parentColor) {
    if (!mVisible) return;
    AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    uint8_t opacity =
        mCascadeOpacity ? static_cast<uint8_t>(unsigned(mOpacity) * parentOpacity / 255) : mOpacity;
    Color3B color = mColor;
    if (mCascadeColor)
        color = {static_cast<uint8_t>(unsigned(color.r) * parentColor.r / 255),
                 static_cast<uint8_t>(unsigned(color.g) * parentColor.g / 255),
                 static_cast<uint8_t>(unsigned(color.b) * parentColor.b / 255)};
    drawBackground(renderer, world, opacity, color);
    // The clip covers the children only; push and pop must stay paired around the traversal.
    if (mClipping) renderer.pushScissor(world.apply(Rect{0.f, 0.f, mContentSize.width, mContentSize.height}));
    Node::visit(renderer, parentTransform, parentOpacity, parentColor);
    if (mClipping) renderer.popScissor();
    drawForeground(renderer, world, opacity, color);
}

}  // namespace eng::ui
