// A clipping node whose stencil is a pie sector: children show only inside the sector from
// mStartAngle to mEndAngle (bearings: degrees, 0 straight up, clockwise). Used as a progress ring:
// place the child at the origin and call updateAngleByPercent.
//
// The sector is cut out of the children's own triangles where it can be: what they draw is caught,
// each triangle clipped to the sector's straight edges, and the pieces drawn with the children's
// textures and colours. The pixels are those the stencil would let through, but nothing is drawn
// into the stencil: a phone's browser without a GPU fills a stencil pie (which reaches far past the
// ring) on the CPU, and switching the stencil on and off costs it more than the ring itself. The
// stencil is used when the cut cannot stand for it: children that clip or draw offscreen
// themselves, geometry reaching the pie's rim, an inverted or alpha-tested clip.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/nodes/ClippingNode.h"
#include "engine/render/RenderTypes.h"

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

    // Sets both angles; the stencil follows when it is next needed (most frames cut the
    // children instead, and a ring moving every frame would rebuild it every frame for nothing).
    void updateAngle(float start, float end);
    // The clockwise sector from the start bearing over `percent` of the circle.
    void updateAngleByPercent(float percent);
    // Redraws the stencil for the current angles now.
    void updateStencil();

    // The stencil for the current angles.
    eng::DrawNode* getStencilDrawNode();

    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint8_t parentOpacity,
               const eng::Color3B& parentColor) override;

    // The last visit cut the children's triangles (false: it drew through the stencil).
    bool lastVisitWasCut() const { return mLastCut; }

protected:
    ~CircularMaskNode() override = default;

    // Draws the children cut to the sector; false (having drawn nothing) when the cut cannot
    // stand for the stencil.
    bool drawCut(eng::Renderer& renderer, const eng::AffineTransform& parentTransform, uint8_t parentOpacity,
                 const eng::Color3B& parentColor);

    float mStartAngle = 0.f;
    float mEndAngle = 180.f;
    eng::DrawNode* mStencil = nullptr;  // held by the clipping node as its stencil
    bool mStencilStale = false;         // the angles changed since it was drawn
    bool mLastCut = false;
};
