// A small float canvas for drawing the demo city's art: anti-aliased
// polygons and ellipses composited "over" with straight alpha, rows
// bottom-up (y up, as textures and the world are). Depends on nothing but
// the engine's colour types; knows nothing about sprites or bundles.
#pragma once

#include <functional>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace cityart {

using engine::Color;
using engine::Vector2;
using Shade = std::function<Color(float x, float y)>;

class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(size_t(w) * h, Color{0, 0, 0, 0}) {}
    int width() const { return w_; }
    int height() const { return h_; }

    void polygon(const std::vector<Vector2>& pts, const Shade& shade);
    void polygon(const std::vector<Vector2>& pts, Color c) {
        polygon(pts, [c](float, float) { return c; });
    }
    void ellipse(Vector2 c, float rx, float ry, const Shade& shade);
    void ellipse(Vector2 c, float rx, float ry, Color col) {
        ellipse(c, rx, ry, [col](float, float) { return col; });
    }
    // A soft round glow: alpha falls off with the distance to the centre.
    void glow(Vector2 c, float r, Color col);
    void blend(int x, int y, Color c, float coverage);
    Color at(int x, int y) const { return px_[size_t(y) * w_ + x]; }
    std::vector<engine::Color32> pixels() const;

private:
    int w_, h_;
    std::vector<Color> px_;
};

// A deterministic generator, so every build draws the same pictures.
class Rng {
public:
    explicit Rng(uint32_t seed) : s_(seed ? seed : 1) {}
    uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    float unit() { return float(next() & 0xffffff) / float(0x1000000); }
    int below(int n) { return int(next() % uint32_t(n)); }

private:
    uint32_t s_;
};

}  // namespace cityart
