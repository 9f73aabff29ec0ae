/*
 * Builds layers sized to the visible area and draws a filled one as a single quad in one colour.
 * The shorter create overloads supply defaults and end in the one taking a width and height.
 * Drawing transforms the corners of the content box itself, so the renderer receives finished
 * positions.
 */
#include "engine/nodes/LayerColor.h"

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
Size visibleSize() {
    return Director::hasInstance() ? Director::instance().getVisibleSize() : Size{320.f, 480.f};
}
}  // namespace

Layer* Layer::create() {
    return createNode<Layer>();
}

bool Layer::init() {
    setAnchorPoint({0.f, 0.f});
    setContentSize(visibleSize());
    return true;
}

LayerColor* LayerColor::create() {
    return create(Color4B{0, 0, 0, 0});
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size s = visibleSize();
    return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor();
    if (!l->initWithColor(color, width, height)) {
        l->release();
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Sets the anchor and the visible size; the size is then replaced by the one asked for.
    Layer::init();
    setContentSize({width, height});
    setColor4B(color);
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& t, uint8_t opacity, const Color3B& color) {
    if (opacity == 0 || mContentSize.width <= 0.f || mContentSize.height <= 0.f) return;
    // With a source factor of One the blend does not multiply by alpha, so the colour must carry
    // it already: red 255 at opacity 128 becomes 128.
    const Color4B c =
        mBlend.src == BlendFactor::One ? premultiplied(color, opacity) : Color4B(color, opacity);
    const float w = mContentSize.width, h = mContentSize.height;
    const float xs[4] = {0.f, w, 0.f, w}, ys[4] = {0.f, 0.f, h, h};
    Vertex q[4];
    for (int i = 0; i < 4; ++i) {
        q[i].x = t.a * xs[i] + t.c * ys[i] + t.tx;
        q[i].y = t.b * xs[i] + t.d * ys[i] + t.ty;
        q[i].u = 0.5f;
        q[i].v = 0.5f;
        q[i].color = c;
    }
    if (renderer.areVerticesOutsideView(q, 4)) return;
    DrawState s;
    s.blend = mBlend;
    renderer.drawQuads(s, q, 1);
}

}  // namespace eng
