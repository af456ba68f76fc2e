/*
 * Evaluates a colour ramp and converts it to and from scene JSON. SetKeys brings both key lists
 * into the form that sampling relies on: not empty, finite times within 0..1, ascending. Evaluate
 * then samples the colour and alpha lists separately at the same time and joins the results.
 * Parsing goes through SetKeys too, so keys from scene data obey the same rules.
 */
#include "engine/anim/Gradient.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace engine {

namespace {
std::vector<GradientColorKey> defaultColors() { return {{Color::black(), 0}, {Color::white(), 1}}; }
std::vector<GradientAlphaKey> defaultAlphas() { return {{1, 0}, {1, 1}}; }

// Value of sorted keys at t: blended between neighbours, or the first key at or after t when fixed.
template <class Key, class Value, class Get>
Value sample(const std::vector<Key>& keys, float t, GradientMode mode, Get get) {
    // front() needs at least one key, which the constructor and SetKeys guarantee. Times before
    // the first key take its value.
    if (t <= keys.front().time) return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].time) continue;
        if (mode == GradientMode::Fixed) return get(keys[i]);
        const float span = keys[i].time - keys[i - 1].time;
        // Here keys[i - 1].time < t <= keys[i].time. With keys at 0.2 and 0.6, t = 0.3 gives f =
        // 0.1 / 0.4 = 0.25.
        const float f = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
        const Value a = get(keys[i - 1]), b = get(keys[i]);
        return a + (b - a) * f;
    }
    return get(keys.back());
}
}  // namespace

Gradient::Gradient() : colorKeys_(defaultColors()), alphaKeys_(defaultAlphas()) {}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    auto clean = [](auto& keys, auto fallback) {
        // A NaN time would pass through clamp unchanged and break the ordering the sort needs.
        // Infinite times are dropped here too, not clamped.
        std::erase_if(keys, [](const auto& k) { return !std::isfinite(k.time); });
        if (keys.empty()) keys = fallback;
        for (auto& k : keys) k.time = std::clamp(k.time, 0.0f, 1.0f);
        // Stable, because two keys at one time make a hard step whose direction is their order in
        // the input.
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    };
    clean(colorKeys, defaultColors());
    clean(alphaKeys, defaultAlphas());
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
}

Color Gradient::Evaluate(float time) const {
    // clamp alone would let NaN through into the blend factor.
    const float t = std::isnan(time) ? 0.0f : std::clamp(time, 0.0f, 1.0f);
    Color c = sample<GradientColorKey, Color>(colorKeys_, t, mode, [](const GradientColorKey& k) {
        return Color{k.color.r, k.color.g, k.color.b, 0};
    });
    c.a = sample<GradientAlphaKey, float>(alphaKeys_, t, mode, [](const GradientAlphaKey& k) { return k.alpha; });
    return c;
}

std::optional<Gradient> SceneText<Gradient>::parse(const std::string& text) {
    // A field of the wrong JSON type throws inside the library; scene data is outside input.
    try {
        // With exceptions off, malformed text yields a discarded value, which is not an object and
        // so is refused on the next line.
        const auto j = nlohmann::json::parse(text, nullptr, false);
        if (!j.is_object()) return std::nullopt;
        Gradient g;
        const std::string mode = j.value("mode", std::string("Blend"));
        if (mode == "Fixed") g.mode = GradientMode::Fixed;
        else if (mode != "Blend") return std::nullopt;
        std::vector<GradientColorKey> colors;
        std::vector<GradientAlphaKey> alphas;
        auto finite = [](const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<float>()); };
        for (const auto& k : j.value("colorKeys", nlohmann::json::array())) {
            // A missing time reads as null, which is not a number, so it is refused like a wrong
            // one.
            if (!k.is_object() || !k.contains("color") || !finite(k.value("time", nlohmann::json())))
                return std::nullopt;
            auto c = SceneText<Color>::parse(k["color"].dump());
            if (!c) return std::nullopt;
            colors.push_back({*c, k["time"].get<float>()});
        }
        for (const auto& k : j.value("alphaKeys", nlohmann::json::array())) {
            if (!k.is_object() || !finite(k.value("alpha", nlohmann::json())) ||
                !finite(k.value("time", nlohmann::json())))
                return std::nullopt;
            alphas.push_back({k["alpha"].get<float>(), k["time"].get<float>()});
        }
        g.SetKeys(std::move(colors), std::move(alphas));
        return g;
    } catch (const nlohmann::json::exception& e) {
        return std::nullopt;
    }
}

std::string SceneText<Gradient>::format(const Gradient& g) {
    nlohmann::json colors = nlohmann::json::array(), alphas = nlohmann::json::array();
    for (const auto& k : g.colorKeys())
        colors.push_back({{"color", {k.color.r, k.color.g, k.color.b}}, {"time", k.time}});
    for (const auto& k : g.alphaKeys()) alphas.push_back({{"alpha", k.alpha}, {"time", k.time}});
    return nlohmann::json{
        {"mode", g.mode == GradientMode::Fixed ? "Fixed" : "Blend"}, {"colorKeys", colors}, {"alphaKeys", alphas}}
        .dump();
}

}  // namespace engine
