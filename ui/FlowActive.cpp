/*
 * Start hides the renderer, and each Update shows it if every object in tragets is active by its
 * own flag. With tragets absent Update returns early and leaves the renderer as it is. The bound
 * setter builds that list from scene paths.
 */
#include "ui/FlowActive.h"

#include <nlohmann/json.hpp>

#include "engine/core/SceneData.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"

using namespace engine;

void FlowActive::Start() {
    if (render) render->setEnabled(false);
}

void FlowActive::Update() {
    if (!tragets || !render) return;
    bool all = true;
    // An empty handle counts as inactive, so one path that was not found keeps the renderer
    // hidden.
    for (auto& go : *tragets) all = all && go && go->activeSelf();
    render->setEnabled(all);
}

void FlowActive::bindMembers(ClassBinder<FlowActive>& b) {
    b.field("render", &FlowActive::render).doc("The sprite renderer shown or hidden.");
    // A list of references ([{"ref": "Canvas/A"}, ...]), which resolve among
    // the objects of the scene file being loaded, or of paths of active objects.
    b.custom(
        "tragets",
        [](FlowActive* o) {
            StringList out;
            if (o->tragets)
                for (auto& go : *o->tragets) out.push_back(go ? go->transform()->path() : "");
            return Variant(out);
        },
        [](FlowActive* o, const Variant& v) {
            // Paths are gathered in a local list first, so a refused value returns before the old
            // tragets are touched.
            StringList paths;
            if (auto* list = std::get_if<StringList>(&v)) {
                paths = *list;
            } else if (auto* text = std::get_if<std::string>(&v)) {
                // The last argument turns exceptions off: malformed text gives a discarded value,
                // which is not an array and is refused below.
                const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
                if (!doc.is_array()) return false;
                for (auto& e : doc) {
                    if (e.is_string()) paths.push_back(e.get<std::string>());
                    else if (e.is_object() && e.contains("ref") && e["ref"].is_string())
                        paths.push_back(e["ref"].get<std::string>());
                    else return false;
                }
            } else {
                return false;
            }
            std::vector<Handle<GameObject>> objects;
            for (auto& path : paths) {
                GameObject* go = resolveScenePath(path);
                if (!go) Log::warning("FlowActive: no object '" + path + "'");
                objects.emplace_back(go);
            }
            o->tragets = std::move(objects);
            return true;
        });
    b.sceneData();  // references and names for scene data
}

NH_REGISTER_CLASS(FlowActive, "FlowActive", engine::Behaviour);
