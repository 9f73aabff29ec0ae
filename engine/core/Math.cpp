/*
 * Works out the rectangle and transform results that are too long for inline code. Both rectangle
 * functions take the smallest and largest corner coordinates and rebuild an origin and size from
 * them.
 */
#include "engine/core/Math.h"

#include <algorithm>

namespace eng {

Rect Rect::unionWithRect(const Rect& r) const {
    float minX = std::min(getMinX(), r.getMinX());
    float minY = std::min(getMinY(), r.getMinY());
    float maxX = std::max(getMaxX(), r.getMaxX());
    float maxY = std::max(getMaxY(), r.getMaxY());
    return {minX, minY, maxX - minX, maxY - minY};
}

Rect AffineTransform::apply(const Rect& r) const {
    Vec2 p1 = apply(Vec2{r.getMinX(), r.getMinY()});
    Vec2 p2 = apply(Vec2{r.getMaxX(), r.getMinY()});
    Vec2 p3 = apply(Vec2{r.getMinX(), r.getMaxY()});
    Vec2 p4 = apply(Vec2{r.getMaxX(), r.getMaxY()});
    float minX = std::min({p1.x, p2.x, p3.x, p4.x});
    float maxX = std::max({p1.x, p2.x, p3.x, p4.x});
    float minY = std::min({p1.y, p2.y, p3.y, p4.y});
    float maxY = std::max({p1.y, p2.y, p3.y, p4.y});
    return {minX, minY, maxX - minX, maxY - minY};
}

AffineTransform AffineTransform::inverse() const {
    float det = a * d - b * c;
    // A zero determinant has no inverse, so the identity is returned. Otherwise scale (2, 4) with
    // translation (6, 8) has det 8 and inverts to scale (0.5, 0.25) with translation (-3, -2).
    if (det == 0.f) return identity();
    float inv = 1.f / det;
    return {d * inv,  -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

}  // namespace eng
