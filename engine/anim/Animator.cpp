/*
 * Runs a state machine over the controller's data and poses the scene object from the current
 * state's clip. The setters write into values_, a float array that runs parallel to
 * controller_.parameters, and animate() reads it to choose a transition, moves the state time on
 * and samples the clip. A state is an index into controller_.states, with -1 for none. Any change
 * of controller has to go through rebind(), because the values and the state index mean nothing
 * against another controller. Play and transitions both end in enter(), which only records state
 * and time; the pose follows in the next animate().
 */
#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"

namespace engine {

NH_REGISTER_CLASS(Animator, "Engine.Animator", Behaviour);

void Animator::bindMembers(ClassBinder<Animator>& b) {
    // Assignments go through setController instead of the field, so new data also rebinds the
    // values and the state.
    b.property("controller", &Animator::controller, &Animator::setController)
        .sceneData()  // the clip or state machine as scene data gives it (JSON)
        .field("speed", &Animator::speed)
        .doc("Playback speed of the state machine; 1 is normal.")
        .bind()
        .method("SetFloat", &Animator::SetFloat)
        .doc("Sets a float parameter.")
        .args("name", "value")
        .bind()
        .method("SetInteger", &Animator::SetInteger)
        .doc("Sets an integer parameter.")
        .args("name", "value")
        .bind()
        .method("SetBool", &Animator::SetBool)
        .doc("Sets a boolean parameter.")
        .args("name", "value")
        .bind()
        .method("SetTrigger", &Animator::SetTrigger)
        .doc("Sets a trigger parameter; a transition that uses it resets it.")
        .args("name")
        .bind()
        .method("ResetTrigger", &Animator::ResetTrigger)
        .doc("Clears a trigger parameter.")
        .args("name")
        .bind()
        .method("GetFloat", &Animator::GetFloat)
        .doc("A float parameter's value.")
        .args("name")
        .bind()
        .method("GetInteger", &Animator::GetInteger)
        .doc("An integer parameter's value.")
        .args("name")
        .bind()
        .method("GetBool", &Animator::GetBool)
        .doc("A boolean parameter's value.")
        .args("name")
        .bind()
        .method("Play", &Animator::Play)
        .doc("Plays the state stateName on layer from normalizedTime (0 to 1).")
        .args("stateName", "layer", "normalizedTime")
        .bind()
        .staticMethod("StringToHash", &Animator::StringToHash)
        .doc("The hash of a parameter or state name.")
        .args("name")
        .bind();
}

Animator::Animator() {
    // The two arguments are the same object seen as Behaviour and as Animated, which are separate
    // bases.
    if (Engine* e = Engine::currentOrNull()) e->animation().add(this, this);
}

Animator::~Animator() {
    // The animation system is created on first use, so hasAnimation() is asked first; otherwise
    // destroying an animator could create the system just to remove an entry from it.
    if (Engine* e = Engine::currentOrNull(); e && e->hasAnimation()) e->animation().remove(this);
}

void Animator::setController(AnimatorController controller) {
    controller_ = std::move(controller);
    rebind();
}

void Animator::OnEnable() { rebind(); }

// Rebuilds everything that depends on the controller: one value per parameter in the same order,
// the start state and its time. The pose is left as it is until the next animate().
void Animator::rebind() {
    values_.clear();
    for (const auto& p : controller_.parameters) values_.push_back(p.defaultValue);
    state_ = controller_.states.empty() ? -1 : controller_.defaultState;
    stateTime_ = 0;
}

// With anyNumeric set, Float and Int parameters pass for each other. The setters and getters below
// leave it off, so SetFloat on an Int parameter logs a warning and writes nothing.
int Animator::parameter(const std::string& name, AnimatorParameterType type, bool anyNumeric) const {
    const int i = controller_.findParameter(name);
    if (i < 0) {
        Log::warning("Parameter '" + name + "' does not exist.");
        return -1;
    }
    const auto actual = controller_.parameters[size_t(i)].type;
    const bool numeric = actual == AnimatorParameterType::Float || actual == AnimatorParameterType::Int;
    if (actual != type && !(anyNumeric && numeric)) {
        Log::warning("Parameter type '" + name + "' does not match.");
        return -1;
    }
    return i;
}

void Animator::SetFloat(const std::string& name, float value) {
    if (int i = parameter(name, AnimatorParameterType::Float); i >= 0) values_[size_t(i)] = value;
}
// Ints share the float storage, which holds whole numbers exactly up to 2^24 (16777216).
void Animator::SetInteger(const std::string& name, int value) {
    if (int i = parameter(name, AnimatorParameterType::Int); i >= 0) values_[size_t(i)] = static_cast<float>(value);
}
void Animator::SetBool(const std::string& name, bool value) {
    if (int i = parameter(name, AnimatorParameterType::Bool); i >= 0) values_[size_t(i)] = value ? 1.0f : 0.0f;
}
// The 1 stays until animate() takes a transition with a condition on this trigger, ResetTrigger
// clears it or a rebind restores the default.
void Animator::SetTrigger(const std::string& name) {
    if (int i = parameter(name, AnimatorParameterType::Trigger); i >= 0) values_[size_t(i)] = 1;
}
void Animator::ResetTrigger(const std::string& name) {
    if (int i = parameter(name, AnimatorParameterType::Trigger); i >= 0) values_[size_t(i)] = 0;
}
float Animator::GetFloat(const std::string& name) const {
    const int i = parameter(name, AnimatorParameterType::Float);
    return i >= 0 ? values_[size_t(i)] : 0.0f;
}
int Animator::GetInteger(const std::string& name) const {
    const int i = parameter(name, AnimatorParameterType::Int);
    return i >= 0 ? static_cast<int>(values_[size_t(i)]) : 0;
}
bool Animator::GetBool(const std::string& name) const {
    const int i = parameter(name, AnimatorParameterType::Bool);
    return i >= 0 && values_[size_t(i)] != 0;
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    // An empty name is mapped to 0 by hand, since StringToHash would return its non-zero starting
    // value for it.
    PlayHash(stateName.empty() ? 0 : StringToHash(stateName), layer, normalizedTime);
}

void Animator::PlayHash(int hash, int, float normalizedTime) {
    // The result is negative for an unknown hash, and also for hash 0 while there is no current
    // state.
    const int state = hash == 0 ? state_ : controller_.findStateByHash(hash);
    if (state < 0) {
        Log::warning("Animator.Play: no state with hash " + std::to_string(hash) + " on '" +
                     (gameObject() ? gameObject()->name() : std::string()) + "'");
        return;
    }
    // A NaN let through here would stay in stateTime_, since every later addition keeps it NaN.
    const float t = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
    // Fraction to seconds: 0.5 in a 2 second clip starts at 1 second.
    enter(state, t * controller_.states[size_t(state)].clip.length);
}

void Animator::enter(int state, float seconds) {
    state_ = state;
    stateTime_ = seconds;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
    if (state_ < 0) return {};
    const AnimatorState& s = controller_.states[size_t(state_)];
    const float length = s.clip.length;
    // The time isn't wrapped: 5 seconds into a 2 second clip gives 2.5, two whole loops and a
    // half.
    return {s.nameHash, length > 0 ? stateTime_ / length : 0.0f, length};
}

const std::string& Animator::currentStateName() const {
    // The return type is a reference, so the empty result needs an object that outlives the call.
    static const std::string none;
    return state_ < 0 ? none : controller_.states[size_t(state_)].name;
}

bool Animator::conditionsHold(const AnimatorTransition& t) const {
    if (t.hasExitTime) {
        const float length = controller_.states[size_t(state_)].clip.length;
        // A clip without length counts as finished, so the default exit time of 1 passes at once.
        // Otherwise, with a 2 second clip and exit time 0.75, the test passes from 1.5 seconds on,
        // later loops included.
        const float normalized = length > 0 ? stateTime_ / length : 1.0f;
        if (normalized < t.exitTime) return false;
    }
    if (t.conditions.empty() && !t.hasExitTime) return false;  // would fire every frame
    for (const AnimatorCondition& c : t.conditions) {
        // The index is used unchecked; fromJson rejects unknown parameters, and a controller built
        // in code must keep the same rule.
        const float v = values_[size_t(c.parameter)];
        bool ok = false;
        // If and IfNot ignore the threshold. Conditions are joined by "and": the first that fails
        // ends the test.
        switch (c.mode) {
            case ConditionMode::If:
                ok = v != 0;
                break;
            case ConditionMode::IfNot:
                ok = v == 0;
                break;
            case ConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case ConditionMode::Less:
                ok = v < c.threshold;
                break;
            case ConditionMode::Equals:
                ok = v == c.threshold;
                break;
            case ConditionMode::NotEqual:
                ok = v != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::animate(float deltaTime) {
    if (state_ < 0) return;
    // One transition per frame: any-state transitions first, then the current state's, in declaration order.
    const AnimatorTransition* taken = nullptr;
    for (int pass = 0; pass < 2 && !taken; ++pass)
        for (const AnimatorTransition& t : controller_.transitions) {
            const bool fromHere = pass == 0 ? t.from == AnimatorTransition::AnyState : t.from == state_;
            // Without canTransitionToSelf, an any-state transition into the running state is
            // skipped; otherwise a bool that stays true would restart that state every frame.
            if (!fromHere || (pass == 0 && !t.canTransitionToSelf && t.to == state_)) continue;
            if (conditionsHold(t)) {
                taken = &t;
                break;
            }
        }
    if (taken) {
        // Only triggers named by the taken transition are used up; others stay set for a later
        // frame.
        for (const AnimatorCondition& c : taken->conditions)
            if (controller_.parameters[size_t(c.parameter)].type == AnimatorParameterType::Trigger)
                values_[size_t(c.parameter)] = 0;
        enter(taken->to, 0);
    }
    // Looked up after the transition, so the new state's speed applies and its first pose is
    // already one step in.
    const AnimatorState& s = controller_.states[size_t(state_)];
    stateTime_ += deltaTime * speed * s.speed;
    sample();
}

void Animator::sample() {
    const AnimatorState& s = controller_.states[size_t(state_)];
    const float length = s.clip.length;
    float t = stateTime_;
    // Only the sampling time is wrapped or held; stateTime_ runs on for exit times and loop
    // counts. At 5 seconds a 2 second clip samples 1 when looping and 2 when not. Negative time,
    // as from a negative speed, is held at 0 because fmod would keep the sign.
    if (length > 0)
        t = s.clip.loop ? std::fmod(std::max(0.0f, stateTime_), length) : std::clamp(stateTime_, 0.0f, length);
    s.clip.Sample(gameObject(), t);
}

}  // namespace engine
