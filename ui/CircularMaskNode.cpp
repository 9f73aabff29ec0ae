#include "ui/CircularMaskNode.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes/DrawNode.h"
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
    mStencilStale = true;
}

eng::DrawNode* CircularMaskNode::getStencilDrawNode() {
    if (mStencilStale) updateStencil();
    return mStencil;
}

void CircularMaskNode::updateAngleByPercent(float percent) {
    updateAngle(mStartAngle, mStartAngle + percent * 360.f / 100.f);
}

// The radius reaches past any child at the origin that fits the node.
static float pieRadius(const eng::Size& size) {
    return size.width + size.height;
}

void CircularMaskNode::updateStencil() {
    mStencilStale = false;
    if (!mStencil) return;
    mStencil->clear();
    // The colour is unused.
    ViewHelper::drawPie(mStencil, pieRadius(getContentSize()), mStartAngle, mEndAngle,
                        eng::Color4F(1.f, 0.f, 0.f, 1.f), eng::Vec2::ZERO);
}

namespace {

// Catches what nodes draw, in order. Anything but plain geometry (clipping, scissors, offscreen
// targets) makes the catch unusable: the cut could not keep its order.
struct GeometryCatcher : eng::Renderer {
    struct Run {
        eng::DrawState state;
        size_t firstVertex, firstIndex, indexCount;  // indices count from the run's first vertex
    };
    std::vector<Run> runs;
    std::vector<eng::Vertex> vertices;
    std::vector<uint16_t> indices;
    bool usable = true;

    void reset() {
        runs.clear();
        vertices.clear();
        indices.clear();
        usable = true;
    }
    void drawQuads(const eng::DrawState& state, const eng::Vertex* v, size_t quadCount) override {
        if (quadCount == 0) return;
        if (quadCount * 4 > 0xffff) {
            usable = false;
            return;
        }
        runs.push_back({state, vertices.size(), indices.size(), quadCount * 6});
        vertices.insert(vertices.end(), v, v + quadCount * 4);
        // Bottom-left, bottom-right, top-left, top-right: two triangles each.
        for (size_t q = 0; q < quadCount; ++q) {
            const uint16_t b = uint16_t(q * 4);
            indices.insert(indices.end(), {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2),
                                           uint16_t(b + 1), uint16_t(b + 3)});
        }
    }
    void drawTriangles(const eng::DrawState& state, const eng::Vertex* v, size_t vertexCount,
                       const uint16_t* idx, size_t indexCount) override {
        if (vertexCount == 0 || indexCount < 3) return;
        runs.push_back({state, vertices.size(), indices.size(), indexCount});
        vertices.insert(vertices.end(), v, v + vertexCount);
        indices.insert(indices.end(), idx, idx + indexCount);
    }
    void beginStencilMask(float) override { usable = false; }
    void beginStencilContent(bool) override { usable = false; }
    void endStencil() override { usable = false; }
    void pushScissor(const eng::Rect&) override { usable = false; }
    void popScissor() override { usable = false; }
    eng::RenderTarget* createRenderTarget(int, int) override {
        usable = false;
        return nullptr;
    }
    void pushRenderTarget(eng::RenderTarget*, const eng::Size&, const eng::Color4F*) override {
        usable = false;
    }
    void popRenderTarget() override { usable = false; }
};

// A vertex being cut: what is drawn (world position, texture coordinates, colour) and where it
// lies in the mask's own space, where the sector's edges run through the origin.
struct CutVertex {
    eng::Vertex v;
    float lx, ly;
};

CutVertex lerp(const CutVertex& a, const CutVertex& b, float t) {
    auto mix = [t](float p, float q) { return p + t * (q - p); };
    auto mixByte = [t](uint8_t p, uint8_t q) {
        return uint8_t(std::lround(float(p) + t * (float(q) - float(p))));
    };
    CutVertex r;
    r.v.x = mix(a.v.x, b.v.x);
    r.v.y = mix(a.v.y, b.v.y);
    r.v.u = mix(a.v.u, b.v.u);
    r.v.v = mix(a.v.v, b.v.v);
    r.v.color = {mixByte(a.v.color.r, b.v.color.r), mixByte(a.v.color.g, b.v.color.g),
                 mixByte(a.v.color.b, b.v.color.b), mixByte(a.v.color.a, b.v.color.a)};
    r.lx = mix(a.lx, b.lx);
    r.ly = mix(a.ly, b.ly);
    return r;
}

// Keeps the part of a convex polygon where nx * x + ny * y >= 0 (mask space).
void clipToHalfPlane(const std::vector<CutVertex>& in, float nx, float ny, std::vector<CutVertex>& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        const CutVertex& a = in[i];
        const CutVertex& b = in[(i + 1) % in.size()];
        const float fa = nx * a.lx + ny * a.ly, fb = nx * b.lx + ny * b.ly;
        if (fa >= 0.f) out.push_back(a);
        if ((fa >= 0.f) != (fb >= 0.f)) out.push_back(lerp(a, b, fa / (fa - fb)));
    }
}

// A sector of at most 180 degrees: the half-planes clockwise of its first edge and
// counter-clockwise of its last (bearings: x = sin, y = cos).
struct Wedge {
    float n1x, n1y, n2x, n2y;
};

Wedge wedge(float startBearing, float endBearing) {
    const float s = startBearing * float(M_PI) / 180.f, e = endBearing * float(M_PI) / 180.f;
    const float sx = std::sin(s), sy = std::cos(s), ex = std::sin(e), ey = std::cos(e);
    return {sy, -sx, -ey, ex};
}

// Set while a mask catches its children: a mask among them uses the stencil there, which makes
// the outer mask draw through the stencil (and the inner one then cuts when it is drawn).
int gCutting = 0;

}  // namespace

void CircularMaskNode::visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform,
                             uint8_t parentOpacity, const eng::Color3B& parentColor) {
    if (!isVisible()) return;
    mLastCut = gCutting == 0 && !mInverted && mAlphaThreshold >= 1.f && mStencil &&
               getStencil() == mStencil && drawCut(renderer, parentTransform, parentOpacity, parentColor);
    if (mLastCut) return;
    if (mStencilStale && getStencil() == mStencil) updateStencil();
    eng::ClippingNode::visit(renderer, parentTransform, parentOpacity, parentColor);
}

bool CircularMaskNode::drawCut(eng::Renderer& renderer, const eng::AffineTransform& parentTransform,
                               uint8_t parentOpacity, const eng::Color3B& parentColor) {
    // Kept between frames: a ring cut every frame allocates nothing once warm.
    static GeometryCatcher caught;
    static std::vector<CutVertex> polygon, clipped, piece;
    static std::vector<eng::Vertex> outVertices;
    static std::vector<uint16_t> outIndices;

    caught.reset();
    ++gCutting;
    eng::Node::visit(caught, parentTransform, parentOpacity, parentColor);
    --gCutting;
    if (!caught.usable) return false;

    const eng::AffineTransform world = parentTransform.concat(getNodeToParentTransform());
    const eng::AffineTransform toMask = world.inverse();
    if (world.a * world.d - world.b * world.c == 0.f) return true;  // squashed flat: nothing shows

    // The sector, as wedges of at most 180 degrees (a negative range runs counter-clockwise).
    float start = mStartAngle, range = mEndAngle - mStartAngle;
    if (range == 0.f) return true;  // an empty pie lets nothing through
    if (range < 0.f) {
        start = mEndAngle;
        range = -range;
    }
    Wedge wedges[2];
    int wedgeCount = 0;
    if (range < 360.f) {
        wedges[wedgeCount++] = wedge(start, start + std::min(range, 180.f));
        if (range > 180.f) wedges[wedgeCount++] = wedge(start + 180.f, start + range);
    }
    // The pie's rim is a polygon of chords: the cut follows only its straight edges, so everything
    // drawn must lie inside the nearest chord.
    const int segments = ViewHelper::pieSegmentCount(mEndAngle - mStartAngle);
    const float halfSegment =
        std::fabs(mEndAngle - mStartAngle) / float(segments) * 0.5f * float(M_PI) / 180.f;
    if (halfSegment >= float(M_PI) * 0.5f) return false;
    const float inside = pieRadius(getContentSize()) * std::cos(halfSegment) * 0.999f;

    for (const eng::Vertex& v : caught.vertices) {
        const eng::Vec2 l = toMask.apply(eng::Vec2(v.x, v.y));
        if (l.x * l.x + l.y * l.y >= inside * inside) return false;
    }
    for (const GeometryCatcher::Run& run : caught.runs) {
        outVertices.clear();
        outIndices.clear();
        const eng::Vertex* base = caught.vertices.data() + run.firstVertex;
        for (size_t i = 0; i + 2 < run.indexCount; i += 3) {
            polygon.clear();
            for (size_t k = 0; k < 3; ++k) {
                const eng::Vertex& v = base[caught.indices[run.firstIndex + i + k]];
                const eng::Vec2 l = toMask.apply(eng::Vec2(v.x, v.y));
                polygon.push_back({v, l.x, l.y});
            }
            for (int w = 0; w < std::max(1, wedgeCount); ++w) {
                const std::vector<CutVertex>* result = &polygon;
                if (wedgeCount > 0) {
                    clipToHalfPlane(polygon, wedges[w].n1x, wedges[w].n1y, clipped);
                    clipToHalfPlane(clipped, wedges[w].n2x, wedges[w].n2y, piece);
                    result = &piece;
                }
                if (result->size() < 3) continue;
                if (outVertices.size() + result->size() > 0xffff) {
                    // Past what 16-bit indices reach: drawn in parts.
                    renderer.drawTriangles(run.state, outVertices.data(), outVertices.size(),
                                           outIndices.data(), outIndices.size());
                    outVertices.clear();
                    outIndices.clear();
                }
                // A convex piece: a fan from its first corner.
                const uint16_t first = uint16_t(outVertices.size());
                for (const CutVertex& c : *result) outVertices.push_back(c.v);
                for (size_t k = 1; k + 1 < result->size(); ++k)
                    outIndices.insert(outIndices.end(),
                                      {first, uint16_t(first + k), uint16_t(first + k + 1)});
            }
        }
        if (!outIndices.empty())
            renderer.drawTriangles(run.state, outVertices.data(), outVertices.size(), outIndices.data(),
                                   outIndices.size());
    }
    return true;
}
