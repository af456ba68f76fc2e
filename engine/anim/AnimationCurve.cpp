/*
 * Stores keyframes in time order, evaluates the curve between them, and converts curves to and
 * from JSON. Evaluate uses binary search, so the constructor sorts its keys and AddKey inserts
 * each one in place. The parser builds its curve through AddKey, which lets it accept rows in any
 * order and reject two keys at one time.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace engine {

// Unlike AddKey, this keeps keys with equal times, in the order given.
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero below, so a single key with v0 remains and v1 is dropped.
    if (t0 == t1) return AnimationCurve({{t0, v0, 0, 0}});
    // When both tangents equal the slope, the cubic in Evaluate becomes a straight line. From (0,
    // 0) to (2, 6) the slope is 3.
    const float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({{t0, v0, 0, 0}});
    // Flat tangents at both ends give the slow start and stop: going from 0 to 1, a quarter of the
    // time yields about 0.156.
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

int AnimationCurve::AddKey(Keyframe key) {
    auto at =
        std::lower_bound(keys_.begin(), keys_.end(), key.time, [](const Keyframe& k, float t) { return k.time < t; });
    // A key at a time already taken is refused and the curve stays as it was.
    if (at != keys_.end() && at->time == key.time) return -1;
    const auto index = at - keys_.begin();
    keys_.insert(at, key);
    return static_cast<int>(index);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (!(time > keys_.front().time)) return keys_.front().value;  // NaN lands here too
    if (time >= keys_.back().time) return keys_.back().value;
    // Finds the first key later than time. The two range checks above guarantee that it exists and
    // has a key before it, and that dt is greater than zero.
    const auto next =
        std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float dt = b.time - a.time;
    // An infinite tangent on either side marks a step: the earlier value holds until the next
    // key's time. Leaving here also keeps infinity out of the sums below.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
    const float s = (time - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    // Cubic Hermite weights. Tangents are slopes per unit of time, so they are multiplied by dt to
    // match s, which runs from 0 to 1.
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

namespace {
std::optional<float> number(const nlohmann::json& j) {
    if (j.is_number()) return j.get<float>();
    // Steps are written as infinite tangents.
    if (j.is_string() && (j == "Infinity" || j == "-Infinity")) return j == "Infinity" ? INFINITY : -INFINITY;
    return std::nullopt;
}
}  // namespace

std::optional<AnimationCurve> SceneText<AnimationCurve>::parse(const std::string& text) {
    // A field of the wrong JSON type throws inside the library; scene data is outside input.
    try {
        // With exceptions switched off, malformed text gives a discarded value, which is neither
        // object nor array and so ends in nullopt below.
        const auto j = nlohmann::json::parse(text, nullptr, false);
        const nlohmann::json* rows = &j;
        if (j.is_object()) {
            if (!j.contains("keys")) return std::nullopt;
            rows = &j["keys"];
        }
        if (!rows->is_array()) return std::nullopt;
        std::vector<Keyframe> keys;
        for (const auto& row : *rows) {
            Keyframe k;
            if (row.is_array()) {
                // A row is time and value, optionally followed by the in and out tangents; those
                // left out keep the Keyframe defaults.
                if (row.size() < 2 || row.size() > 4) return std::nullopt;
                float* slots[] = {&k.time, &k.value, &k.inTangent, &k.outTangent};
                for (size_t i = 0; i < row.size(); ++i) {
                    auto v = number(row[i]);
                    if (!v) return std::nullopt;
                    *slots[i] = *v;
                }
            } else if (row.is_object()) {
                // A missing time or value becomes a JSON null, which number() turns down, so the
                // whole curve is rejected.
                auto t = number(row.value("time", nlohmann::json())), v = number(row.value("value", nlohmann::json()));
                if (!t || !v) return std::nullopt;
                k.time = *t;
                k.value = *v;
                for (auto [name, slot] :
                     {std::pair{"inTangent", &k.inTangent}, std::pair{"outTangent", &k.outTangent}}) {
                    if (!row.contains(name)) continue;
                    auto tangent = number(row[name]);
                    if (!tangent) return std::nullopt;
                    *slot = *tangent;
                }
            } else {
                return std::nullopt;
            }
            // number() also accepts the infinity strings, which make sense for tangents but would
            // break the ordering and the interpolation here.
            if (!std::isfinite(k.time) || !std::isfinite(k.value)) return std::nullopt;
            keys.push_back(k);
        }
        AnimationCurve curve;
        for (const Keyframe& k : keys)
            if (curve.AddKey(k) < 0) return std::nullopt;  // two keys at one time
        return curve;
    } catch (const nlohmann::json::exception& e) {
        return std::nullopt;
    }
}

std::string SceneText<AnimationCurve>::format(const AnimationCurve& curve) {
    nlohmann::json keys = nlohmann::json::array();
    auto tangent = [](float t) -> nlohmann::json {
        // JSON has no infinite numbers and the library would write null, so steps are stored as
        // the strings that number() reads back.
        if (std::isinf(t)) return t > 0 ? "Infinity" : "-Infinity";
        return t;
    };
    for (const Keyframe& k : curve.keys())
        keys.push_back({{"time", k.time},
                        {"value", k.value},
                        {"inTangent", tangent(k.inTangent)},
                        {"outTangent", tangent(k.outTangent)}});
    return nlohmann::json{{"keys", keys}}.dump();
}

}  // namespace engine
