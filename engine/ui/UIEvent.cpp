/*
 * Calls methods by name on the components of scene objects, and converts lists of such calls to
 * and from JSON text. Reading turns each object path into a handle at once, so a target must
 * already exist when its event is read; calling searches the target's components anew each time.
 */
#include "engine/ui/UIEvent.h"

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneData.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"

namespace engine {

bool invokePersistent(const PersistentCall& call, std::vector<Variant> args) {
    if (call.target && !call.method.empty()) {
        // Each component is asked for the exact argument count and then for none before the next
        // one is tried: a no-argument method on the first component wins over a one-argument
        // method on the second.
        for (Component* c : call.target->components()) {
            const ClassInfo* info = c->classInfo();
            if (!info) continue;
            if (const MethodInfo* m = info->findMethod(call.method, static_cast<int>(args.size()))) {
                if (m->call(c, args)) return true;
            }
            // Without arguments the search above already looked for a count of 0.
            if (const MethodInfo* m = args.empty() ? nullptr : info->findMethod(call.method, 0)) {
                m->call(c, {});
                return true;
            }
        }
    }
    Log::warning("ui event: no component with method '" + call.method + "' on " +
                 (call.target ? "'" + call.target->name() + "'" : std::string("a missing target")));
    return false;
}

bool persistentCallsFromVariant(const Variant& v, std::vector<PersistentCall>& out) {
    if (std::holds_alternative<std::monostate>(v)) {
        out.clear();
        return true;
    }
    // An empty list arrives as an empty list of texts.
    if (auto* list = std::get_if<StringList>(&v)) {
        if (!list->empty()) return false;
        out.clear();
        return true;
    }
    auto* text = std::get_if<std::string>(&v);
    if (!text) return false;
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded()) return false;
    // A lone object is read as a list of one call.
    const nlohmann::json items = doc.is_array() ? doc : nlohmann::json::array({doc});
    // Collected apart from out, so that one bad item refuses the whole list and leaves out
    // untouched.
    std::vector<PersistentCall> calls;
    for (const auto& item : items) {
        if (!item.is_object() || !item.contains("method") || !item["method"].is_string()) return false;
        const nlohmann::json* target = item.contains("target") ? &item["target"] : nullptr;
        if (!target || !target->is_object() || !target->contains("ref") || !(*target)["ref"].is_string()) return false;
        const std::string path = (*target)["ref"].get<std::string>();
        GameObject* go = resolveScenePath(path);
        if (!go) {
            Log::warning("ui event: call target '" + path + "' names no object");
            return false;
        }
        calls.push_back({Handle<GameObject>(go), item["method"].get<std::string>()});
    }
    out = std::move(calls);
    return true;
}

// A target that is gone is written with an empty ref, so its call keeps its place in the list. No
// calls give "[]", which reads back as an empty list.
Variant persistentCallsToVariant(const std::vector<PersistentCall>& calls) {
    nlohmann::json out = nlohmann::json::array();
    for (const PersistentCall& c : calls)
        out.push_back(
            {{"target", {{"ref", c.target ? c.target->transform()->path() : std::string()}}}, {"method", c.method}});
    return out.dump();
}

}  // namespace engine
