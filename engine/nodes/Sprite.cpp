/*
 * Shows a rectangle of a texture as one quad. Files, frames and frame names are resolved to a
 * texture, and changes of picture pass through the three-argument setTextureRect, which stores the
 * rectangle, its rotation and the content size. draw has fillQuad work out the vertices from that
 * state on each call, so nothing needs rebuilding after a change. A failed lookup gives nullptr
 * from a creation function, but leaves the previous picture in place in a setter.
 */
#include "engine/nodes/Sprite.h"

#include <cstdio>
#include <utility>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace eng {

Sprite* Sprite::create() {
    return createNode<Sprite>();
}

Sprite* Sprite::create(const std::string& file) {
    Texture* tex = TextureCache::instance().addImage(file);
    if (!tex) {
        ENG_LOGE("Sprite::create: cannot load %s", file.c_str());
        return nullptr;
    }
    return createWithTexture(tex);
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    Texture* tex = TextureCache::instance().addImage(file);
    if (!tex) {
        ENG_LOGE("Sprite::create: cannot load %s", file.c_str());
        return nullptr;
    }
    return createWithTexture(tex, rect);
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    if (!texture) return nullptr;
    auto* s = new Sprite();
    if (!s->initWithTexture(texture, rect, rotated)) {
        // The reference from new belongs to this function: release gives it up on failure, and
        // autorelease below hands it over, so a caller that keeps the sprite has to retain it.
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    auto* s = new Sprite();
    if (!s->initWithSpriteFrame(frame)) {
        s->release();
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(name);
    if (!frame) {
        ENG_LOGE("Sprite::createWithSpriteFrameName: no frame %s", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

bool Sprite::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect, bool rotated) {
    init();
    mTexture = texture;
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    init();
    setSpriteFrame(frame);
    return frame != nullptr;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    mFrame = frame;
    mTexture = frame->getTexture();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
    mFrameOffset = frame->getOffset();  // after setTextureRect, which clears it for untrimmed rects
}

void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(name);
    if (!frame) {
        ENG_LOGE("Sprite::setSpriteFrame: no frame %s", name.c_str());
        return;
    }
    setSpriteFrame(frame);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    // setTextureRect leaves mFrame alone, so the stored frame is handed out only while texture,
    // rectangle and rotation still match it.
    if (mFrame && mFrame->getTexture() == mTexture.get() && mFrame->getRect() == mRect &&
        mFrame->isRotated() == mRectRotated)
        return mFrame.get();
    if (!mTexture) return nullptr;
    // The sprite's rectangle was changed by hand: describe what is shown now.
    mFrame = SpriteFrame::create(mTexture.get(), mRect, mRectRotated, mFrameOffset, mContentSize);
    return mFrame.get();
}

void Sprite::setTexture(Texture* texture) {
    mTexture = texture;
    mFrame = nullptr;
    mFrameOffset = Vec2::ZERO;
    if (texture)
        setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()));
    else
        setTextureRect(Rect::ZERO);
}

void Sprite::setTexture(const std::string& file) {
    Texture* tex = TextureCache::instance().addImage(file);
    if (!tex) {
        ENG_LOGE("Sprite::setTexture: cannot load %s", file.c_str());
        return;
    }
    setTexture(tex);
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    mRect = rect;
    mRectRotated = rotated;
    // Equal sizes mean nothing was trimmed, so an offset left by an earlier frame must not shift
    // the quad. With unequal sizes the old offset stays until the caller sets its own, as
    // setSpriteFrame does.
    if (untrimmedSize == rect.size) mFrameOffset = Vec2::ZERO;
    setContentSize(untrimmedSize);
}

void Sprite::setProgram(ShaderProgram* program) {
    mProgram = program;
}
ShaderProgram* Sprite::getProgram() const {
    return mProgram.get();
}

void Sprite::fillQuad(const AffineTransform& t, const Color4B& color, Vertex out[4]) const {
    const float w = mRect.size.width, h = mRect.size.height;
    // Centres the rect in the content, then adds the trim offset, mirrored when flipped. Content
    // 100x80, rect 60x40 and offset (5,-10) give ox 20+5=25 and oy 20-10=10, so x runs from 25 to
    // 85; flipped in x, ox is 15 and x runs from 15 to 75, the mirror image within 100.
    float ox = (mContentSize.width - w) * 0.5f + (mFlippedX ? -mFrameOffset.x : mFrameOffset.x);
    float oy = (mContentSize.height - h) * 0.5f + (mFlippedY ? -mFrameOffset.y : mFrameOffset.y);
    const float x0 = ox, y0 = oy, x1 = ox + w, y1 = oy + h;

    float left = 0.f, right = 0.f, top = 0.f, bottom = 0.f;
    if (mTexture) {
        const float tw = float(mTexture->getPixelsWide()), th = float(mTexture->getPixelsHigh());
        if (tw > 0.f && th > 0.f) {
            // w and h are the upright picture's size; a 60x40 picture stored rotated covers 40
            // across and 60 down in the sheet.
            const float sw = mRectRotated ? h : w, sh = mRectRotated ? w : h;  // size in the sheet
            left = mRect.origin.x / tw;
            right = (mRect.origin.x + sw) / tw;
            top = mRect.origin.y / th;
            bottom = (mRect.origin.y + sh) / th;
            if (mTexture->isFlippedVertically()) {
                top = 1.f - top;
                bottom = 1.f - bottom;
            }
        }
    }
    // Corner texture coordinates in the order bl, br, tl, tr.
    float u[4], v[4];
    if (!mRectRotated) {
        // Flipping swaps texture coordinates and not corners, so the vertex order stays the same
        // for whoever consumes the quad.
        if (mFlippedX) std::swap(left, right);
        if (mFlippedY) std::swap(top, bottom);
        u[0] = left, v[0] = bottom;
        u[1] = right, v[1] = bottom;
        u[2] = left, v[2] = top;
        u[3] = right, v[3] = top;
    } else {
        // Stored turned clockwise: the picture's left edge is the sheet rectangle's top edge.
        if (mFlippedX) std::swap(top, bottom);
        // The axes trade places here: the picture's vertical runs along the sheet's u, so a flip
        // in y swaps left and right.
        if (mFlippedY) std::swap(left, right);
        u[0] = left, v[0] = top;
        u[1] = left, v[1] = bottom;
        u[2] = right, v[2] = top;
        u[3] = right, v[3] = bottom;
    }
    const float xs[4] = {x0, x1, x0, x1};
    const float ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        out[i].x = t.a * xs[i] + t.c * ys[i] + t.tx;
        out[i].y = t.b * xs[i] + t.d * ys[i] + t.ty;
        out[i].u = u[i];
        out[i].v = v[i];
        out[i].color = color;
    }
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity,
                  const Color3B& color) {
    if (!mTexture || mRect.size.width <= 0.f || mRect.size.height <= 0.f || opacity == 0) return;
    Vertex quad[4];
    // With a source factor of One the blending does not multiply the colour by alpha, so opacity
    // has to be in the colour already; other factors get the plain colour with opacity as its
    // alpha.
    Color4B c = mBlend.src == BlendFactor::One ? premultiplied(color, opacity) : Color4B(color, opacity);
    fillQuad(transform, c, quad);
    if (renderer.areVerticesOutsideView(quad, 4)) return;  // off screen: not worth a rasteriser's setup
    DrawState state;
    state.texture = mTexture.get();
    state.blend = mBlend;
    state.program = mProgram.get();
    renderer.drawQuads(state, quad, 1);
}

std::string Sprite::getDescription() const {
    char buf[200];
    std::snprintf(buf, sizeof buf, "<Sprite tag=%d name=\"%s\" rect=(%g,%g,%g,%g)>", mTag, mName.c_str(),
                  mRect.origin.x, mRect.origin.y, mRect.size.width, mRect.size.height);
    return buf;
}

}  // namespace eng
