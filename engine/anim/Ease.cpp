/*
 * Computes easing curves by formula and maps them to and from their names. EaseValue cleans its
 * input once at the top, so the formulas below work strictly between 0 and 1. The enum's order
 * ties the parts together, as names are found by position.
 */
#include "engine/anim/Ease.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {
constexpr float Pi = 3.14159265358979f;
// Sets how far the back curves overshoot: InBack dips to about -0.1 near t = 0.42.
constexpr float Back = 1.70158f;

// Four parabolas that meet at 1, at t = 1/d, 2/d and 2.5/d. Their low points rise: 0, 0.75,
// 0.9375, 0.984375. The comma first shifts t to the middle of its arc, then gives the value.
float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) return t -= 1.5f / d, n * t * t + 0.75f;
    if (t < 2.5f / d) return t -= 2.25f / d, n * t * t + 0.9375f;
    return t -= 2.625f / d, n * t * t + 0.984375f;
}

// Same order as Ease: "OutQuad" is entry 5 in both. A list that is too short would still compile
// and end in null pointers.
constexpr std::array<const char*, 31> Names = {
    "Linear",    "InSine",     "OutSine",    "InOutSine",    "InQuad",     "OutQuad",   "InOutQuad",  "InCubic",
    "OutCubic",  "InOutCubic", "InQuart",    "OutQuart",     "InOutQuart", "InQuint",   "OutQuint",   "InOutQuint",
    "InExpo",    "OutExpo",    "InOutExpo",  "InCirc",       "OutCirc",    "InOutCirc", "InBack",     "OutBack",
    "InOutBack", "InElastic",  "OutElastic", "InOutElastic", "InBounce",   "OutBounce", "InOutBounce"};
}  // namespace

float EaseValue(Ease ease, float t) {
    // NaN needs its own test, since clamp would let it through.
    t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    // InExpo would otherwise start at 2^-10, not 0.
    if (t == 0 || t == 1) return t;  // exact ends for every family
    // The out curves are the in curves mirrored: OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375.
    const float u = 1 - t;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * Pi / 2);
        case Ease::OutSine:
            return std::sin(t * Pi / 2);
        case Ease::InOutSine:
            return -(std::cos(Pi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - u * u;
        case Ease::InOutQuad:
            // Each half is the in or out curve at half size, meeting at 0.5: t = 0.25 gives 0.125
            // and 0.75 gives 0.875.
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - u * u * u;
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1 - std::pow(u, 4.0f);
        case Ease::InOutQuart:
            return t < 0.5f ? 8 * std::pow(t, 4.0f) : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
        case Ease::InQuint:
            return std::pow(t, 5.0f);
        case Ease::OutQuint:
            return 1 - std::pow(u, 5.0f);
        case Ease::InOutQuint:
            return t < 0.5f ? 16 * std::pow(t, 5.0f) : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
        case Ease::InExpo:
            return std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - u * u);
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
        case Ease::InBack:
            return (Back + 1) * t * t * t - Back * t * t;
        case Ease::OutBack:
            return 1 + (Back + 1) * std::pow(t - 1, 3.0f) + Back * std::pow(t - 1, 2.0f);
        case Ease::InOutBack: {
            const float c = Back * 1.525f;
            // The halves meet at 0.5 whatever c is.
            return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c + 1) * 2 * t - c)) / 2
                            : (std::pow(2 * t - 2, 2.0f) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
        }
        case Ease::InElastic:
            // A sine with a period of 0.3 whose height doubles every 0.1 of t.
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * Pi / 3));
        case Ease::OutElastic:
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * Pi / 3)) + 1;
        case Ease::InOutElastic: {
            const float c = 2 * Pi / 4.5f;
            return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c)) / 2
                            : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c)) / 2 + 1;
        }
        case Ease::InBounce:
            // The bounce run backwards and upside down.
            return 1 - outBounce(1 - t);
        case Ease::OutBounce:
            return outBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value outside the enum, which eases linearly, matching EaseName's
    // fallback.
    return t;
}

std::optional<Ease> EaseByName(const std::string& name) {
    // The match is exact, including case.
    for (size_t i = 0; i < Names.size(); ++i)
        if (name == Names[i]) return static_cast<Ease>(i);
    return std::nullopt;
}

const char* EaseName(Ease ease) {
    const auto i = static_cast<size_t>(ease);
    return i < Names.size() ? Names[i] : "Linear";
}

}  // namespace engine
