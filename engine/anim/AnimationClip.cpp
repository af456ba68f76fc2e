/*
 * Applies a clip's curves to live objects and converts clips to and from JSON. Sample evaluates
 * each curve at the given time, and write looks up the target object, component and field by name
 * on every call, then stores the value in the type the field already holds. No target is
 * remembered between calls, so objects may appear or vanish while a clip plays. A curve that
 * cannot be applied is skipped and the others still take effect.
 */
#include "engine/anim/AnimationClip.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {
// Index of a vector or colour component name in the field's JSON array.
int componentIndex(const std::string& c) {
    if (c == "x" || c == "r") return 0;
    if (c == "y" || c == "g") return 1;
    if (c == "z" || c == "b") return 2;
    if (c == "w" || c == "a") return 3;
    return -1;
}

// false when the curve's target does not exist or does not take the value.
bool write(GameObject* root, const ClipCurve& c, float value) {
    GameObject* go = root;
    if (!c.path.empty()) {
        Transform* t = root->transform()->Find(c.path);
        if (!t) return false;
        go = t->gameObject();
    }
    if (c.type == "Engine.GameObject") {
        if (c.property != "active" && c.property != "m_IsActive") return false;
        // SetActive is called only on a change, so a curve sampled every frame does not switch an
        // object that is already in the right state.
        if (go->activeSelf() != (value > 0.5f)) go->SetActive(value > 0.5f);
        return true;
    }
    const ClassInfo* info = ClassDB::find(c.type);
    if (!info) return false;
    Component* target = nullptr;
    for (Component* comp : go->components())
        if (const ClassInfo* ci = comp->classInfo(); ci && ci->isA(info)) {
            target = comp;
            break;
        }
    if (!target) return false;
    const auto dot = c.property.find('.');
    // Without a dot, substr(0, npos) is the whole name. A property "color.a" looks up the field
    // "color" here and later writes index 3 of its array.
    const FieldInfo* field = info->findField(c.property.substr(0, dot));
    if (!field || !field->get || !field->set) return false;
    const Variant current = field->get(target);
    if (dot != std::string::npos) {
        const int index = componentIndex(c.property.substr(dot + 1));
        const auto* text = std::get_if<std::string>(&current);
        if (index < 0 || !text) return false;
        auto j = nlohmann::json::parse(*text, nullptr, false);
        if (!j.is_array() || index >= int(j.size())) return false;
        // Only one entry changes: [1, 1, 1, 1] with index 3 and value 0.5 goes back as [1, 1, 1,
        // 0.5], so separate curves can drive separate components.
        j[index] = value;
        return field->set(target, j.dump());
    }
    // The field's present type decides the conversion: a value above 0.5 counts as true, and an
    // integer field rounds 2.6 to 3.
    if (std::holds_alternative<bool>(current)) return field->set(target, value > 0.5f);
    if (std::holds_alternative<int64_t>(current)) return field->set(target, static_cast<int64_t>(std::lround(value)));
    return field->set(target, static_cast<double>(value));
}
}  // namespace

void AnimationClip::Sample(GameObject* root, float time) const {
    if (!root) return;
    for (const ClipCurve& c : curves) {
        if (write(root, c, c.curve.Evaluate(time)) || warned_) continue;
        // The flag covers the whole clip, so a curve that fails every frame logs a single warning,
        // and later failures of other curves stay quiet.
        warned_ = true;
        Log::warning("animation clip '" + name + "': " + c.type + "." + c.property + " at '" + c.path + "' below '" +
                     root->name() + "' cannot be animated");
    }
}

std::optional<AnimationClip> AnimationClip::fromJson(const std::string& text, std::string* error) {
    // A field of the wrong JSON type throws inside the library; scene data is outside input.
    try {
        auto fail = [&](const std::string& why) -> std::optional<AnimationClip> {
            if (error) *error = why;
            return std::nullopt;
        };
        // With exceptions switched off the parser returns a discarded value for broken text; that
        // is not an object, so it fails on the next test.
        const auto j = nlohmann::json::parse(text, nullptr, false);
        if (!j.is_object()) return fail("an animation clip is a JSON object");
        AnimationClip clip;
        clip.name = j.value("name", std::string());
        if (j.contains("loop") && !j["loop"].is_boolean()) return fail("clip loop must be true or false");
        clip.loop = j.value("loop", false);
        const auto curves = j.value("curves", nlohmann::json::array());
        if (!curves.is_array()) return fail("clip curves must be a list");
        for (const auto& c : curves) {
            if (!c.is_object() || !c.value("property", nlohmann::json()).is_string() ||
                !c.value("type", nlohmann::json()).is_string())
                return fail("each clip curve needs a type and a property");
            auto curve = SceneText<AnimationCurve>::parse(c.value("keys", nlohmann::json()).dump());
            if (!curve) return fail("curve " + c["property"].get<std::string>() + " has bad keys");
            clip.curves.push_back({c.value("path", std::string()), c["type"], c["property"], std::move(*curve)});
            // The longest curve gives the length: curves of 1 and 2.5 seconds give 2.5. A length
            // in the data replaces that below, even with a shorter one.
            clip.length = std::max(clip.length, clip.curves.back().curve.duration());
        }
        if (j.contains("length")) {
            if (!j["length"].is_number() || !std::isfinite(j["length"].get<float>()) || j["length"].get<float>() < 0)
                return fail("clip length must be a number of seconds");
            clip.length = j["length"].get<float>();
        }
        return clip;
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = std::string("bad clip data: ") + e.what();
        return std::nullopt;
    }
}

std::string AnimationClip::toJson() const {
    nlohmann::json curvesJson = nlohmann::json::array();
    for (const ClipCurve& c : curves)
        curvesJson.push_back({{"path", c.path},
                              {"type", c.type},
                              {"property", c.property},
                              {"keys", nlohmann::json::parse(SceneText<AnimationCurve>::format(c.curve))["keys"]}});
    // The length is written out each time, so a clip read back keeps it even where it differs from
    // its longest curve.
    return nlohmann::json{{"name", name}, {"length", length}, {"loop", loop}, {"curves", curvesJson}}.dump();
}

}  // namespace engine
