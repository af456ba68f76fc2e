#include "ui/FlowActive.h"

#include "engine/platform/Log.h"

using namespace engine;

void FlowActive::Start() {
    if (render) render->setEnabled(false);
}

void FlowActive::Update() {
    if (!tragets || !render) return;
    bool all = true;
    for (auto& go : *tragets) all = all && go && go->activeSelf();
    render->setEnabled(all);
}

void FlowActive::bindMembers(ClassBinder<FlowActive>& b) {
    b.field("render", &FlowActive::render);
    // Paths of the objects, resolved when set.
    b.custom(
        "tragets",
        [](FlowActive* o) {
            StringList out;
            if (o->tragets)
                for (auto& go : *o->tragets) out.push_back(go ? go->transform()->path() : "");
            return Variant(out);
        },
        [](FlowActive* o, const Variant& v) {
            auto* list = std::get_if<StringList>(&v);
            if (!list) return false;
            std::vector<Handle<GameObject>> objects;
            for (auto& path : *list) {
                GameObject* go = GameObject::Find(path);
                if (!go) Log::warning("FlowActive: no object '" + path + "'");
                objects.emplace_back(go);
            }
            o->tragets = std::move(objects);
            return true;
        });
}

NH_REGISTER_CLASS(FlowActive, "FlowActive", engine::Behaviour);
