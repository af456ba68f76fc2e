/*
 * Converts animator data between JSON text and the in-memory controller, and looks up parameters
 * and states by name or hash. The text refers to things by name while the controller uses vector
 * indexes, so fromJson resolves each name as it loads and toJson turns the indexes back into
 * names. Parameters and states therefore have to be loaded before the default state and the
 * transitions. Reordering or removing a parameter or state afterwards would leave those indexes
 * pointing at the wrong entry.
 */
#include "engine/anim/AnimatorController.h"

#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"

namespace engine {

namespace {
// Both tables are indexed by the enum's value and searched to get it back, so their order must
// match AnimatorParameterType and ConditionMode.
constexpr std::array<const char*, 4> TypeNames = {"Float", "Int", "Bool", "Trigger"};
constexpr std::array<const char*, 6> ModeNames = {"If", "IfNot", "Greater", "Less", "Equals", "NotEqual"};

template <size_t N>
int nameIndex(const std::array<const char*, N>& names, const std::string& name) {
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) return static_cast<int>(i);
    return -1;
}
}  // namespace

int StringToHash(const std::string& name) {
    uint32_t h = 2166136261u;
    // The bytes are taken as unsigned: a signed char 0xC3 would widen to 0xFFFFFFC3 and change the
    // upper bits. The multiplication wraps modulo 2^32, and the result may be negative as an int.
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return static_cast<int>(h);
}

// Returns the first match or -1. Names have to be unique for this to be exact, which fromJson
// enforces.
int AnimatorController::findParameter(const std::string& name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::findState(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::findStateByHash(int hash) const {
    // Compares the stored nameHash, which fromJson fills in; a state built in code must set it
    // too, or it keeps 0 and isn't found by its name's hash. If two names share a hash, the
    // earlier state wins.
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == hash) return static_cast<int>(i);
    return -1;
}

// Fills a local controller and returns it only when everything has passed, so a failure never
// yields half-loaded data. The error text is written on failure only, and the pointer may be null.
std::optional<AnimatorController> AnimatorController::fromJson(const std::string& text, std::string* error) {
    // A field of the wrong JSON type throws inside the library; scene data is outside input.
    try {
        auto fail = [&](const std::string& why) -> std::optional<AnimatorController> {
            if (error) *error = why;
            return std::nullopt;
        };
        // With exceptions turned off, malformed text gives a discarded value, which isn't an
        // object and so fails the next check.
        const auto j = nlohmann::json::parse(text, nullptr, false);
        if (!j.is_object()) return fail("an animator controller is a JSON object");
        AnimatorController c;
        // A missing list reads as an empty one, here and for states, transitions and conditions.
        for (const auto& p : j.value("parameters", nlohmann::json::array())) {
            if (!p.is_object() || !p.value("name", nlohmann::json()).is_string())
                return fail("a parameter needs a name");
            AnimatorParameter param;
            param.name = p["name"];
            const int type = nameIndex(TypeNames, p.value("type", std::string("Float")));
            if (type < 0) return fail("parameter " + param.name + " has an unknown type");
            param.type = static_cast<AnimatorParameterType>(type);
            // Accepts true and false (1 and 0) or a number that is finite as a float; a missing
            // default is 0, and a string is refused.
            const auto d = p.value("default", nlohmann::json(0));
            if (d.is_boolean()) param.defaultValue = d.get<bool>() ? 1.0f : 0.0f;
            else if (d.is_number() && std::isfinite(d.get<float>())) param.defaultValue = d.get<float>();
            else return fail("parameter " + param.name + " has a bad default");
            // Checked before the push, so the search sees only earlier parameters.
            if (c.findParameter(param.name) >= 0) return fail("parameter " + param.name + " is declared twice");
            c.parameters.push_back(param);
        }
        for (const auto& s : j.value("states", nlohmann::json::array())) {
            if (!s.is_object() || !s.value("name", nlohmann::json()).is_string()) return fail("a state needs a name");
            AnimatorState state;
            state.name = s["name"];
            state.nameHash = StringToHash(state.name);
            const auto speed = s.value("speed", nlohmann::json(1));
            if (!speed.is_number() || !std::isfinite(speed.get<float>()))
                return fail("state " + state.name + " has a bad speed");
            state.speed = speed.get<float>();
            if (s.contains("clip")) {
                std::string why;
                // The clip loader takes text, so the nested object is written out again. Its
                // reason is passed on behind the state's name.
                auto clip = AnimationClip::fromJson(s["clip"].dump(), &why);
                if (!clip) return fail("state " + state.name + ": " + why);
                state.clip = std::move(*clip);
                if (state.clip.name.empty()) state.clip.name = state.name;
            }
            if (c.findState(state.name) >= 0) return fail("state " + state.name + " is declared twice");
            c.states.push_back(std::move(state));
        }
        if (j.contains("defaultState")) {
            // The index is assigned inside the test. Without the key, defaultState stays 0, the
            // first state.
            if (!j["defaultState"].is_string() || (c.defaultState = c.findState(j["defaultState"])) < 0)
                return fail("the default state names no state");
        }
        for (const auto& t : j.value("transitions", nlohmann::json::array())) {
            if (!t.is_object()) return fail("a transition is a JSON object");
            AnimatorTransition tr;
            const std::string from = t.value("from", std::string("Any")), to = t.value("to", std::string());
            // "Any" is reserved here: as a source it means the any-state even if a state has that
            // name.
            tr.from = from == "Any" ? AnimatorTransition::AnyState : c.findState(from);
            tr.to = c.findState(to);
            // findState returns -1 for an unknown name, the same value as AnyState. Without the
            // test on the name, a misspelt source would turn into a transition from any state.
            if (tr.to < 0 || (from != "Any" && tr.from < 0))
                return fail("transition " + from + " -> " + to + " names no state");
            tr.hasExitTime = t.value("hasExitTime", false);
            tr.exitTime = t.value("exitTime", 1.0f);
            tr.canTransitionToSelf = t.value("canTransitionToSelf", true);
            for (const auto& cond : t.value("conditions", nlohmann::json::array())) {
                AnimatorCondition ac;
                if (!cond.is_object()) return fail("a condition is a JSON object");
                ac.parameter = c.findParameter(cond.value("parameter", std::string()));
                const int mode = nameIndex(ModeNames, cond.value("mode", std::string("If")));
                // A missing parameter name is looked up as an empty string and normally fails
                // here, while a missing mode means "If".
                if (ac.parameter < 0 || mode < 0)
                    return fail("transition " + from + " -> " + to +
                                " has a condition on an unknown parameter or mode");
                ac.mode = static_cast<ConditionMode>(mode);
                const auto th = cond.value("threshold", nlohmann::json(0));
                if (!th.is_number()) return fail("a condition threshold must be a number");
                ac.threshold = th.get<float>();
                tr.conditions.push_back(ac);
            }
            c.transitions.push_back(std::move(tr));
        }
        return c;
    } catch (const nlohmann::json::exception& e) {
        // Reached for example by "hasExitTime": "yes", where value() finds a string in place of a
        // bool.
        if (error) *error = std::string("bad animator data: ") + e.what();
        return std::nullopt;
    }
}

std::optional<AnimatorController> SceneText<AnimatorController>::parse(const std::string& text) {
    std::string error;
    auto c = AnimatorController::fromJson(text, &error);
    // The return value can't carry a reason, so it goes to the log here.
    if (!c) Log::warning("animator controller: " + error);
    return c;
}

// Writes the form fromJson reads. Bool and trigger defaults come out as numbers, which fromJson
// accepts for every type. The indexes must be valid, as they are used unchecked.
std::string AnimatorController::toJson() const {
    nlohmann::json j;
    j["parameters"] = nlohmann::json::array();
    for (const auto& p : parameters)
        j["parameters"].push_back({{"name", p.name}, {"type", TypeNames[size_t(p.type)]}, {"default", p.defaultValue}});
    j["states"] = nlohmann::json::array();
    // The clip's text is parsed again so that it nests as an object and not as a quoted string.
    for (const auto& s : states)
        j["states"].push_back({{"name", s.name}, {"speed", s.speed}, {"clip", nlohmann::json::parse(s.clip.toJson())}});
    // Without states there is no name to write, and the key is left out because fromJson refuses a
    // default that names no state.
    if (!states.empty()) j["defaultState"] = states[size_t(defaultState)].name;
    j["transitions"] = nlohmann::json::array();
    for (const auto& t : transitions) {
        nlohmann::json conds = nlohmann::json::array();
        for (const auto& c : t.conditions)
            conds.push_back({{"parameter", parameters[size_t(c.parameter)].name},
                             {"mode", ModeNames[size_t(c.mode)]},
                             {"threshold", c.threshold}});
        j["transitions"].push_back({{"from", t.from < 0 ? std::string("Any") : states[size_t(t.from)].name},
                                    {"to", states[size_t(t.to)].name},
                                    {"hasExitTime", t.hasExitTime},
                                    {"exitTime", t.exitTime},
                                    {"canTransitionToSelf", t.canTransitionToSelf},
                                    {"conditions", conds}});
    }
    return j.dump();
}

}  // namespace engine
