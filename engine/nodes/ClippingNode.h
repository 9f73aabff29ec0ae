// Shows its children only where its stencil node draws (or, inverted, only where it does not).
// The stencil is drawn with the clipping node's transform into the stencil buffer, never on
// screen; with an alpha threshold below 1, fragments of the stencil whose alpha is at or below
// it leave no mark (textured masks). The stencil takes part in enter/exit like a child, so its
// actions run, but it is not one of the children.
#pragma once

#include "engine/nodes/Node.h"

namespace eng {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    Node* getStencil() const { return mStencil.get(); }
    void setStencil(Node* stencil);
    float getAlphaThreshold() const { return mAlphaThreshold; }
    void setAlphaThreshold(float threshold) { mAlphaThreshold = threshold; }
    bool isInverted() const { return mInverted; }
    void setInverted(bool inverted) { mInverted = inverted; }

    void visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity,
               const Color3B& parentColor) override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

protected:
    RefPtr<Node> mStencil;
    float mAlphaThreshold = 1.f;
    bool mInverted = false;
};

}  // namespace eng
