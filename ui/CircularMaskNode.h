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

protected:
    ~CircularMaskNode() override = default;

    float mStartAngle = 0.f;
    float mEndAngle = 180.f;
    eng::DrawNode* mStencil = nullptr;  // held by the clipping node as its stencil
};
