// Axis-aligned rectangle: origin at the lower-left corner, y up.
#pragma once

#include "engine/math/Vector3.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 position() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Half-open on the far edges so adjacent rects never both contain a point.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    friend bool operator==(Rect a, Rect b) = default;
};

}  // namespace engine
