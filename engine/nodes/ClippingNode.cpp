/*
 * Masks a node's drawing with the shape of another node. visit() brackets two drawing passes
 * between renderer calls: first the stencil as a mask, then the node with its children as content.
 * The stencil is held apart from the children, so enter, exit and cleanup are forwarded to it by
 * hand.
 */
#include "engine/nodes/ClippingNode.h"

#include "engine/render/Renderer.h"

namespace eng {

ClippingNode* ClippingNode::create() {
    return createNode<ClippingNode>();
}

ClippingNode* ClippingNode::create(Node* stencil) {
    ClippingNode* n = create();
    if (n) n->setStencil(stencil);
    return n;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == mStencil.get()) return;
    // The old stencil must exit while mStencil still refers to it. When this node is not running,
    // onEnter() starts the new one later.
    if (mStencil && isRunning()) mStencil->onExit();
    mStencil = stencil;
    if (mStencil && isRunning()) mStencil->onEnter();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (mStencil) mStencil->onEnter();
}

void ClippingNode::onExit() {
    if (mStencil) mStencil->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (mStencil) mStencil->cleanup();
    Node::cleanup();
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentTransform, uint8_t parentOpacity,
                         const Color3B& parentColor) {
    if (!mVisible) return;
    if (!mStencil) {
        // Nothing to clip with: an inverted clip shows everything, a normal one nothing.
        if (mInverted) Node::visit(renderer, parentTransform, parentOpacity, parentColor);
        return;
    }
    const AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    renderer.beginStencilMask(mAlphaThreshold);
    // Full opacity: a faded clipping node still clips by the stencil's shape.
    mStencil->visit(renderer, world, 255, Color3B::WHITE);
    // The order is fixed: the mask has to be complete before content is tested against it, and
    // endStencil() closes what beginStencilMask() began.
    renderer.beginStencilContent(mInverted);
    Node::visit(renderer, parentTransform, parentOpacity, parentColor);
    renderer.endStencil();
}

}  // namespace eng
