// The data of an animator: parameters with their defaults, states that play
// clips, and transitions between states on parameter conditions (from one
// state or from any state). Scene data:
// {"parameters": [{"name", "type": "Int"|"Float"|"Bool"|"Trigger", "default"}],
//  "defaultState": "Idle",
//  "states": [{"name", "speed", "clip": {...}}],
//  "transitions": [{"from": "Idle"|"Any", "to", "hasExitTime", "exitTime",
//                   "canTransitionToSelf", "conditions": [{"parameter", "mode", "threshold"}]}]}
// with condition modes "If", "IfNot", "Greater", "Less", "Equals", "NotEqual".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0;  // bools and triggers: 0 or 1
    friend bool operator==(const AnimatorParameter&, const AnimatorParameter&) = default;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1;  // index into parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
    friend bool operator==(const AnimatorCondition&, const AnimatorCondition&) = default;
};

struct AnimatorState {
    std::string name;
    int nameHash = 0;
    float speed = 1;
    AnimationClip clip;
    friend bool operator==(const AnimatorState&, const AnimatorState&) = default;
};

struct AnimatorTransition {
    static constexpr int AnyState = -1;
    int from = AnyState;
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;               // normalised time of the source state
    bool canTransitionToSelf = true;  // any-state transitions only
    friend bool operator==(const AnimatorTransition&, const AnimatorTransition&) = default;
};

struct AnimatorController {
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int defaultState = 0;

    int findParameter(const std::string& name) const;
    int findState(const std::string& name) const;
    int findStateByHash(int hash) const;
    friend bool operator==(const AnimatorController&, const AnimatorController&) = default;

    static std::optional<AnimatorController> fromJson(const std::string& text, std::string* error = nullptr);
    std::string toJson() const;
};

template <>
struct SceneText<AnimatorController> {
    static std::optional<AnimatorController> parse(const std::string& text);
    static std::string format(const AnimatorController& c) { return c.toJson(); }
};

// The name hash animators use for states and parameters (FNV-1a of the UTF-8 name).
int StringToHash(const std::string& name);

}  // namespace engine
