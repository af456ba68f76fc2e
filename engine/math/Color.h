// Colours: floating-point RGBA for blending and curves, 8-bit RGBA for pixels
// and vertices. Conversions round to nearest so a round trip is exact.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

struct Color32;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    friend Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
    friend Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
    friend Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    friend Color operator*(Color x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
    friend bool operator==(Color x, Color y) = default;

    // t clamped to [0, 1].
    static Color Lerp(Color x, Color y, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    inline Color32 toColor32() const;
};

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;

    friend bool operator==(Color32 x, Color32 y) = default;
    Color toColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
    // Packed as the bytes appear in memory (r first), for vertex streams.
    uint32_t packed() const { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24; }
};

inline Color32 Color::toColor32() const {
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {byte(r), byte(g), byte(b), byte(a)};
}

}  // namespace engine
