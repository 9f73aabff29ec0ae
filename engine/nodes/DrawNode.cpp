/*
 * Collects coloured shapes as indexed triangles and submits them to the renderer in one call. The
 * shape methods reserve room with roomFor(), then append through addVertex() and index what it
 * returns. draw() leaves the stored vertices alone and writes transformed, tinted copies to
 * mScratch, so the same shapes can be drawn again under another transform or opacity until
 * clear().
 */
#include "engine/nodes/DrawNode.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
// Keeps the highest index at 65534, within uint16_t.
constexpr size_t kMaxVertices = 65535;

// Clamping comes before scaling so that out-of-range colours do not wrap; 0.5 becomes 127.5 and
// rounds to 128.
Color4B toBytes(const Color4F& c) {
    auto b = [](float f) { return uint8_t(std::lround(clampf(f, 0.f, 1.f) * 255.f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}
}  // namespace

DrawNode* DrawNode::create(float defaultLineWidth) {
    auto* n = new DrawNode();
    n->init();
    n->mLineWidth = defaultLineWidth;
    n->autorelease();
    return n;
}

// Callers ask for a shape's full vertex count before adding the first, so a shape that does not
// fit leaves no partial triangles.
bool DrawNode::roomFor(size_t n) const {
    if (mVertices.size() + n <= kMaxVertices) return true;
    ENG_LOGW("DrawNode: too many vertices; shape dropped");
    return false;
}

// The caller must have checked roomFor(), since the returned index is cut to 16 bits.
uint16_t DrawNode::addVertex(const Vec2& p, const Color4F& c, float u, float v) {
    Vertex vx;
    vx.x = p.x;
    vx.y = p.y;
    vx.u = u;
    vx.v = v;
    vx.color = toBytes(c);
    mVertices.push_back(vx);
    return uint16_t(mVertices.size() - 1);
}

void DrawNode::drawSegment(const Vec2& a, const Vec2& b, float radius, const Color4F& color) {
    if (radius <= 0.f) return;
    Vec2 d = b - a;
    float len = d.length();
    // A segment of zero length gets an arbitrary direction, which avoids dividing by zero and
    // leaves the two caps forming a full disc.
    Vec2 dir = len > 0.f ? d / len : Vec2(1.f, 0.f);
    Vec2 n(-dir.y * radius, dir.x * radius);
    // The body, then round caps (half discs) at both ends.
    const int capSteps = 8;
    // 24 vertices: 4 for the body, and for each cap a centre and 9 rim points, because 8 steps
    // need both ends.
    if (!roomFor(4 + 2 * (capSteps + 2))) return;
    uint16_t i0 = addVertex(a + n, color, -1.f, 0.f), i1 = addVertex(a - n, color, 1.f, 0.f);
    uint16_t i2 = addVertex(b + n, color, -1.f, 1.f), i3 = addVertex(b - n, color, 1.f, 1.f);
    mIndices.insert(mIndices.end(), {i0, i1, i2, i2, i1, i3});
    for (int end = 0; end < 2; ++end) {
        Vec2 c = end ? b : a;
        // Each cap sweeps half a turn away from the body. For a segment pointing right, n points
        // up, so the cap at a runs from 90 to 270 degrees and the one at b from -90 to 90.
        float base = std::atan2(n.y, n.x) + (end ? -kPi : 0.f);
        uint16_t centre = addVertex(c, color, 0.f, float(end));
        uint16_t prev = 0;
        for (int s = 0; s <= capSteps; ++s) {
            float ang = base + kPi * float(s) / float(capSteps);
            uint16_t cur =
                addVertex(c + Vec2(std::cos(ang), std::sin(ang)) * radius, color, std::cos(ang), float(end));
            if (s > 0) mIndices.insert(mIndices.end(), {centre, prev, cur});
            prev = cur;
        }
    }
}

void DrawNode::drawLine(const Vec2& from, const Vec2& to, const Color4F& color) {
    drawSegment(from, to, mLineWidth * 0.5f, color);
}

void DrawNode::drawDot(const Vec2& centre, float radius, const Color4F& color) {
    if (radius <= 0.f) return;
    // Larger dots get more rim points: radius 3 gives 12, 20 gives 40 and 100 gives 64.
    const int steps = std::max(12, std::min(64, int(radius * 2.f)));
    if (!roomFor(size_t(steps) + 1)) return;
    uint16_t c = addVertex(centre, color);
    uint16_t first = 0, prev = 0;
    for (int s = 0; s < steps; ++s) {
        float ang = 2.f * kPi * float(s) / float(steps);
        uint16_t cur = addVertex(centre + Vec2(std::cos(ang), std::sin(ang)) * radius, color, std::cos(ang),
                                 std::sin(ang));
        if (s == 0)
            first = cur;
        else
            mIndices.insert(mIndices.end(), {c, prev, cur});
        prev = cur;
    }
    // Closes the disc with the triangle from the last rim point back to the first.
    mIndices.insert(mIndices.end(), {c, prev, first});
}

void DrawNode::drawPolygon(const Vec2* pts, size_t count, const Color4F& fill, float borderWidth,
                           const Color4F& borderColor) {
    if (!pts || count < 3) return;
    if (fill.a > 0.f) {
        if (!roomFor(count)) return;
        uint16_t base = addVertex(pts[0], fill);
        for (size_t i = 1; i < count; ++i) addVertex(pts[i], fill);
        // A fan around the first point makes count - 2 triangles: four points give 0-1-2 and
        // 0-2-3.
        for (size_t i = 1; i + 1 < count; ++i)
            mIndices.insert(mIndices.end(), {base, uint16_t(base + i), uint16_t(base + i + 1)});
    }
    // The modulo joins the last point to the first. Each edge is a segment of its own and checks
    // for room separately.
    if (borderWidth > 0.f && borderColor.a > 0.f)
        for (size_t i = 0; i < count; ++i)
            drawSegment(pts[i], pts[(i + 1) % count], borderWidth * 0.5f, borderColor);
}

void DrawNode::drawSolidRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    const Vec2 pts[4] = {o, {d.x, o.y}, d, {o.x, d.y}};
    drawPolygon(pts, 4, color, 0.f, color);
}

void DrawNode::clear() {
    mVertices.clear();
    mIndices.clear();
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& t, uint8_t opacity, const Color3B& color) {
    if (mIndices.empty() || opacity == 0) return;
    mScratch.resize(mVertices.size());
    // A source factor of One expects colour already multiplied by alpha. That is done here, after
    // opacity has been applied, because the stored colours are straight.
    const bool pm = mBlend.src == BlendFactor::One;
    for (size_t i = 0; i < mVertices.size(); ++i) {
        const Vertex& s = mVertices[i];
        Vertex& o = mScratch[i];
        o.x = t.a * s.x + t.c * s.y + t.tx;
        o.y = t.b * s.x + t.d * s.y + t.ty;
        o.u = s.u;
        o.v = s.v;
        const uint8_t a = uint8_t(unsigned(s.color.a) * opacity / 255);
        const Color3B rgb{uint8_t(unsigned(s.color.r) * color.r / 255),
                          uint8_t(unsigned(s.color.g) * color.g / 255),
                          uint8_t(unsigned(s.color.b) * color.b / 255)};
        o.color = pm ? premultiplied(rgb, a) : Color4B(rgb, a);
    }
    DrawState st;
    st.blend = mBlend;
    st.program = mProgram.get();
    renderer.drawTriangles(st, mScratch.data(), mScratch.size(), mIndices.data(), mIndices.size());
}

}  // namespace eng
