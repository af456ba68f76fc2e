// A keyframed clip: curves bound to properties of components below an
// animated object, found by child path, registered class name and field
// name through the reflection registry. "localScale.x" animates one
// component of a vector or colour field; class "Engine.GameObject" with
// property "active" shows and hides the object. Scene data:
// {"name", "length", "loop", "curves": [{"path", "type", "property", "keys"}]}
// (length defaults to the last key's time).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"

namespace engine {

class GameObject;

struct ClipCurve {
    std::string path;      // below the animated object; "" = the object itself
    std::string type;      // registered class name, e.g. "Engine.Transform"
    std::string property;  // field name, optionally ".x" / ".r" and the like
    AnimationCurve curve;
    friend bool operator==(const ClipCurve&, const ClipCurve&) = default;
};

class AnimationClip {
public:
    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<ClipCurve> curves;

    // Writes every curve's value at time (seconds) into the objects below root;
    // curves whose target is missing are skipped (logged once per clip).
    void Sample(GameObject* root, float time) const;
    bool empty() const { return curves.empty(); }
    friend bool operator==(const AnimationClip& a, const AnimationClip& b) {
        return a.name == b.name && a.length == b.length && a.loop == b.loop && a.curves == b.curves;
    }

    static std::optional<AnimationClip> fromJson(const std::string& text, std::string* error = nullptr);
    std::string toJson() const;

private:
    mutable bool warned_ = false;
};

template <>
struct SceneText<AnimationClip> {
    static std::optional<AnimationClip> parse(const std::string& text) { return AnimationClip::fromJson(text); }
    static std::string format(const AnimationClip& clip) { return clip.toJson(); }
};

}  // namespace engine
