/*
 * Rasterises polygons, ellipses and soft glows into a float pixel buffer. Each shape walks its
 * bounding box clipped to the canvas, works out how much of a pixel it covers, and passes colour
 * and coverage to blend, which alone changes pixels here. Since blend composites over what is
 * already there, the order of drawing calls decides what ends up on top.
 */
#include "tools/cityart/Canvas.h"

#include <algorithm>
#include <cmath>

namespace cityart {

namespace {
constexpr int kSamples = 4;  // per axis

// Even-odd test: flips once per edge crossed by a ray running towards +x. Comparing with y on one
// side only counts a shared vertex once and skips horizontal edges, so the division never sees
// zero.
bool inside(const std::vector<Vector2>& p, float x, float y) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x) in = !in;
    return in;
}
}  // namespace

void Canvas::blend(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || coverage <= 0) return;
    Color& d = px_[size_t(y) * w_ + x];
    const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    const float out = a + d.a * (1 - a);
    // Nothing visible on either side: leave the pixel alone rather than divide by zero.
    if (out <= 0) return;
    d.r = (c.r * a + d.r * d.a * (1 - a)) / out;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / out;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / out;
    d.a = out;
}

void Canvas::polygon(const std::vector<Vector2>& pts, const Shade& shade) {
    if (pts.size() < 3) return;
    float x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (auto& p : pts) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    for (int y = std::max(0, int(std::floor(y0))); y <= std::min(h_ - 1, int(std::ceil(y1))); ++y)
        for (int x = std::max(0, int(std::floor(x0))); x <= std::min(w_ - 1, int(std::ceil(x1))); ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    hits += inside(pts, x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples);
            // The shade is asked once, at the pixel centre; only coverage is supersampled. 4 hits
            // of 16 give 0.25.
            if (hits) blend(x, y, shade(x + 0.5f, y + 0.5f), float(hits) / (kSamples * kSamples));
        }
}

void Canvas::ellipse(Vector2 c, float rx, float ry, const Shade& shade) {
    for (int y = std::max(0, int(c.y - ry - 1)); y <= std::min(h_ - 1, int(c.y + ry + 1)); ++y)
        for (int x = std::max(0, int(c.x - rx - 1)); x <= std::min(w_ - 1, int(c.x + rx + 1)); ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float dx = (x + (sx + 0.5f) / kSamples - c.x) / rx,
                                dy = (y + (sy + 0.5f) / kSamples - c.y) / ry;
                    hits += dx * dx + dy * dy <= 1;
                }
            if (hits) blend(x, y, shade(x + 0.5f, y + 0.5f), float(hits) / (kSamples * kSamples));
        }
}

void Canvas::glow(Vector2 c, float r, Color col) {
    for (int y = std::max(0, int(c.y - r)); y <= std::min(h_ - 1, int(c.y + r)); ++y)
        for (int x = std::max(0, int(c.x - r)); x <= std::min(w_ - 1, int(c.x + r)); ++x) {
            // Distance as a share of the radius: halfway out, d = 0.5 and the coverage is 0.25.
            const float d = std::hypot(x + 0.5f - c.x, y + 0.5f - c.y) / r;
            if (d < 1) blend(x, y, col, (1 - d) * (1 - d));
        }
}

std::vector<engine::Color32> Canvas::pixels() const {
    std::vector<engine::Color32> out;
    out.reserve(px_.size());
    for (auto& c : px_) out.push_back(c.toColor32());
    return out;
}

}  // namespace cityart
