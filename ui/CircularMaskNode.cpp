#include "ui/CircularMaskNode.h"

#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Renderer.h"
#include "ui/ViewHelper.h"

CircularMaskNode* CircularMaskNode::create() {
    return eng::createNode<CircularMaskNode>();
}

bool CircularMaskNode::init() {
    if (!eng::ClippingNode::init()) return false;
    setContentSize(eng::Size(100.f, 100.f));
    mStencil = eng::DrawNode::create(2.f);
    mStencil->clear();
    setStencil(mStencil);
    updateStencil();
    return true;
}

void CircularMaskNode::updateAngle(float start, float end) {
    mStartAngle = start;
    mEndAngle = end;
    updateStencil();
}

void CircularMaskNode::updateAngleByPercent(float percent) {
    updateAngle(mStartAngle, mStartAngle + percent * 360.f / 100.f);
}

void CircularMaskNode::updateStencil() {
    if (!mStencil) return;
    mStencil->clear();
    // The radius reaches past any child at the origin that fits the node; the colour is unused.
    const eng::Size& size = getContentSize();
    ViewHelper::drawPie(mStencil, size.width + size.height, mStartAngle, mEndAngle,
                        eng::Color4F(1.f, 0.f, 0.f, 1.f), eng::Vec2::ZERO);
}

namespace {

// Widens box by the sprites under node (transform: node's parent to world). False when a
// descendant is not a sprite: its drawing may reach outside its content size.
bool addSpriteBoxes(const eng::Node* node, const eng::AffineTransform& parentWorld, bool& any,
                    eng::Rect& box) {
    for (const eng::Node* child : node->getChildren()) {
        if (!child->isVisible()) continue;
        if (!dynamic_cast<const eng::Sprite*>(child)) return false;
        const eng::AffineTransform world = parentWorld.concat(child->getNodeToParentTransform());
        const eng::Size& size = child->getContentSize();
        const eng::Rect r = world.apply(eng::Rect{0.f, 0.f, size.width, size.height});
        box = any ? box.unionWithRect(r) : r;
        any = true;
        if (!addSpriteBoxes(child, world, any, box)) return false;
    }
    return true;
}

}  // namespace

bool CircularMaskNode::childrenBox(const eng::AffineTransform& world, eng::Rect& box) const {
    bool any = false;
    if (!addSpriteBoxes(this, world, any, box) || !any) return false;
    return box.size.width > 0.f && box.size.height > 0.f;
}

void CircularMaskNode::visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform,
                             uint8_t parentOpacity, const eng::Color3B& parentColor) {
    if (!isVisible()) return;
    eng::Rect box;
    if (!childrenBox(parentTransform.concat(getNodeToParentTransform()), box)) {
        eng::ClippingNode::visit(renderer, parentTransform, parentOpacity, parentColor);
        return;
    }
    // A point of margin: the scissor is cut to whole pixels, and an edge pixel the sprite only
    // touches must still be drawn.
    constexpr float kMargin = 1.f;
    renderer.pushScissor(eng::Rect{box.origin.x - kMargin, box.origin.y - kMargin,
                                   box.size.width + 2.f * kMargin, box.size.height + 2.f * kMargin});
    eng::ClippingNode::visit(renderer, parentTransform, parentOpacity, parentColor);
    renderer.popScissor();
}
