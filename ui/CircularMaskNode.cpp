#include "ui/CircularMaskNode.h"

#include "engine/nodes/DrawNode.h"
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
