#include "ui/ViewHelper.h"

#include <cmath>

int ViewHelper::pieSegmentCount(float range) {
    int segments = static_cast<int>(range * 0.5f);
    if (segments <= 4) segments = 5;
    return segments;
}

eng::Vec2 ViewHelper::convertBearingCoordinate(float distance, float bearing) {
    const float theta = bearing * float(M_PI) / 180.f;
    return eng::Vec2(distance * std::sin(theta), distance * std::cos(theta));
}
