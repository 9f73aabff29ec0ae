// Immediate shapes kept as triangles in the node's own coordinates: segments with a radius
// (round caps), filled polygons with a border, dots, solid polygons. clear() forgets them.
// A custom shader program can be installed (setProgram), e.g. for animated route lines; the
// vertices then carry the shape-relative coordinate in a_texCoord: across a segment u runs from
// -1 to 1 and v along it from 0 to 1; fills use (0, 0).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/nodes/Node.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/ShaderProgram.h"

namespace eng {

class DrawNode : public Node {
public:
    // lineWidth: the default width of drawLine (points).
    static DrawNode* create(float defaultLineWidth = 2.f);

    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawLine(const Vec2& from, const Vec2& to, const Color4F& color);
    void drawDot(const Vec2& centre, float radius, const Color4F& color);
    // Fan-filled (convex, or star-shaped around the first point: pies qualify) with a border of
    // borderWidth (0: no border).
    void drawPolygon(const Vec2* points, size_t count, const Color4F& fill, float borderWidth,
                     const Color4F& borderColor);
    void drawPolygon(const std::vector<Vec2>& points, const Color4F& fill, float borderWidth,
                     const Color4F& borderColor) {
        drawPolygon(points.data(), points.size(), fill, borderWidth, borderColor);
    }
    void drawSolidPoly(const std::vector<Vec2>& points, const Color4F& color) {
        drawPolygon(points.data(), points.size(), color, 0.f, color);
    }
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void clear();

    void setLineWidth(float width) { mLineWidth = width; }
    float getLineWidth() const { return mLineWidth; }
    void setBlendFunc(const BlendFunc& blend) { mBlend = blend; }
    const BlendFunc& getBlendFunc() const { return mBlend; }
    // Retained; nullptr restores the default program.
    void setProgram(ShaderProgram* program) { mProgram = program; }
    ShaderProgram* getProgram() const { return mProgram.get(); }

    size_t getVertexCount() const { return mVertices.size(); }
    bool isEmpty() const { return mIndices.empty(); }

    void draw(Renderer& renderer, const AffineTransform& transform, uint8_t opacity,
              const Color3B& color) override;

private:
    uint16_t addVertex(const Vec2& p, const Color4F& c, float u = 0.f, float v = 0.f);
    bool roomFor(size_t vertices) const;

    std::vector<Vertex> mVertices;  // local coordinates, straight colour
    std::vector<uint16_t> mIndices;
    std::vector<Vertex> mScratch;
    float mLineWidth = 2.f;
    BlendFunc mBlend = BlendFunc::ALPHA_PREMULTIPLIED;
    RefPtr<ShaderProgram> mProgram;
};

}  // namespace eng
