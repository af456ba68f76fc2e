// An animation state machine on a scene object: int, float, bool and
// trigger parameters, states playing keyframed clips of component properties
// below the object, transitions on parameter conditions. Advanced in the
// animation phase on game time (a time scale of 0 holds it). Enabling the
// animator rebinds it: parameters back to their defaults, the default state
// from time 0. One layer; a transition switches at once (no cross-fade).
#pragma once

#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"

namespace engine {

struct AnimatorStateInfo {
    int shortNameHash = 0;
    float normalizedTime = 0;  // whole loops plus the fraction of the current one
    float length = 0;          // seconds
    bool IsName(const std::string& name) const { return StringToHash(name) == shortNameHash; }
};

class Animator : public Behaviour, public Animated {
public:
    Animator();
    ~Animator() override;

    const AnimatorController& controller() const { return controller_; }
    void setController(AnimatorController controller);
    float speed = 1;

    void SetFloat(const std::string& name, float value);
    void SetInteger(const std::string& name, int value);
    void SetBool(const std::string& name, bool value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    float GetFloat(const std::string& name) const;
    int GetInteger(const std::string& name) const;
    bool GetBool(const std::string& name) const;

    // Switches to the state now, at normalizedTime of its clip. On hash 0
    // (or an empty name) the current state restarts.
    void Play(const std::string& stateName, int layer = -1, float normalizedTime = 0);
    void PlayHash(int stateNameHash, int layer = -1, float normalizedTime = 0);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    const std::string& currentStateName() const;
    static int StringToHash(const std::string& name) { return engine::StringToHash(name); }

    void animate(float deltaTime) override;
    void OnEnable() override;
    static void bindMembers(ClassBinder<Animator>& b);

private:
    // Index of the parameter, warning once per call when it is missing or of another type.
    int parameter(const std::string& name, AnimatorParameterType type, bool anyNumeric = false) const;
    bool conditionsHold(const AnimatorTransition& t) const;
    void enter(int state, float seconds);
    void sample();
    void rebind();

    AnimatorController controller_;
    std::vector<float> values_;  // per parameter
    int state_ = -1;
    float stateTime_ = 0;  // seconds into the current state
};

}  // namespace engine
