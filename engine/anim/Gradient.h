// A colour ramp over 0..1: colour keys (RGB) and alpha keys evaluated
// separately, blended between keys or fixed (a key's value holds up to its
// time). Without keys: black at 0 to white at 1, opaque. Scene data:
// {"mode": "Blend" | "Fixed", "colorKeys": [{"color": [r, g, b], "time": t}],
//  "alphaKeys": [{"alpha": a, "time": t}]}.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/reflect/SceneText.h"

namespace engine {

struct GradientColorKey {
    Color color;  // alpha ignored
    float time = 0;
    friend bool operator==(const GradientColorKey&, const GradientColorKey&) = default;
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
    friend bool operator==(const GradientAlphaKey&, const GradientAlphaKey&) = default;
};

enum class GradientMode { Blend, Fixed };

class Gradient {
public:
    Gradient();

    // t clamped to 0..1.
    Color Evaluate(float time) const;
    // Keys are sorted by time and their times clamped to 0..1; an empty list keeps the default.
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
    GradientMode mode = GradientMode::Blend;
    friend bool operator==(const Gradient&, const Gradient&) = default;

private:
    std::vector<GradientColorKey> colorKeys_;
    std::vector<GradientAlphaKey> alphaKeys_;
};

template <>
struct SceneText<Gradient> {
    static std::optional<Gradient> parse(const std::string& text);
    static std::string format(const Gradient& gradient);
};

}  // namespace engine
