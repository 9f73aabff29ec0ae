// A clipping node whose stencil is a pie sector: children show only inside the sector from
// mStartAngle to mEndAngle (bearings: degrees, 0 straight up, clockwise). Used as a progress ring:
// place the child at the origin and call updateAngleByPercent.
#pragma once

#include "engine/nodes/ClippingNode.h"

namespace eng {
class DrawNode;
}

class CircularMaskNode : public eng::ClippingNode {
public:
    static CircularMaskNode* create();
    CircularMaskNode() = default;  // use create(): reference counted
    bool init() override;

    virtual float getStartAngle() const { return mStartAngle; }
    virtual void setStartAngle(float angle) { mStartAngle = angle; }
    virtual float getEndAngle() const { return mEndAngle; }
    virtual void setEndAngle(float angle) { mEndAngle = angle; }

    // Sets both angles and redraws the stencil.
    void updateAngle(float start, float end);
    // The clockwise sector from the start bearing over `percent` of the circle.
    void updateAngleByPercent(float percent);
    void updateStencil();

    eng::DrawNode* getStencilDrawNode() const { return mStencil; }

    // The pie reaches far past the ring it cuts (a quarter of the screen and more), and every pixel
    // it covers is written to the stencil each frame, which a phone's browser without a GPU fills
    // on the CPU. Only pixels under the children can show, so the stencil and the children are
    // drawn inside a scissor around the children's box, where that box is known: every descendant
    // is a sprite, which draws inside its content size. Otherwise it draws as a clipping node.
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint8_t parentOpacity,
               const eng::Color3B& parentColor) override;
    // The box (world design points) the children draw in, given this node's world transform;
    // false when it is not known or empty.
    bool childrenBox(const eng::AffineTransform& world, eng::Rect& box) const;

protected:
    ~CircularMaskNode() override = default;

    float mStartAngle = 0.f;
    float mEndAngle = 180.f;
    eng::DrawNode* mStencil = nullptr;  // held by the clipping node as its stencil
};
