// Easing functions over 0..1: linear and the usual families (sine, quad,
// cubic, quart, quint, expo, circ, back, elastic, bounce) in, out and in-out.
// Each maps 0 to 0 and 1 to 1; back and elastic overshoot in between.
#pragma once

#include <optional>
#include <string>

namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// t is clamped to 0..1.
float EaseValue(Ease ease, float t);
// By name as scene data writes it ("OutQuad"); std::nullopt for an unknown name.
std::optional<Ease> EaseByName(const std::string& name);
const char* EaseName(Ease ease);

}  // namespace engine
