// A keyframed function of time: keys with a value and in/out tangents,
// cubic Hermite between neighbouring keys, the end values held outside the
// keys. An infinite tangent makes a step. Settable from scene data as
// {"keys": [{"time", "value", "inTangent", "outTangent"}, ...]} or as an
// array of [time, value, inTangent, outTangent] rows (tangents default 0).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/SceneText.h"

namespace engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Smooth start and end (flat tangents) from (t0, v0) to (t1, v1).
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);

    // 0 for a curve without keys.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    // Inserts in time order; -1 when a key already sits at that time.
    int AddKey(Keyframe key);
    // Time of the last key (0 without keys).
    float duration() const { return keys_.empty() ? 0.0f : keys_.back().time; }
    friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

private:
    std::vector<Keyframe> keys_;  // sorted by time
};

template <>
struct SceneText<AnimationCurve> {
    static std::optional<AnimationCurve> parse(const std::string& text);
    static std::string format(const AnimationCurve& curve);
};

}  // namespace engine
