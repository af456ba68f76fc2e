/*
 * Holds an object tree as JSON and builds scene copies from it on demand. Parse is the checked way
 * in: it unwraps an optional "objects" list, requires a named root and has the whole tree
 * validated before a template is created. Instantiate then hands a copy of the stored JSON to the
 * running engine and returns the new root. The constructors do no such validation, so JSON given
 * to them directly has to meet the same rules already.
 */
#include "engine/assets/ObjectTemplate.h"

#include <nlohmann/json.hpp>

#include "engine/assets/AssetLimits.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/reflect/ClassDB.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {
// Scene data from a bundle is outside input: check every shape the scene
// loader reads, so building a copy can never fail half way.
// parts counts the objects and components: what building a copy costs.
bool validObject(const nlohmann::json& o, int depth, uint64_t& parts, std::string& error) {
    using json = nlohmann::json;
    // Sets the reason and returns false, so each check can end with "return fail(...)". In a
    // recursive call the innermost reason is the one that reaches Parse.
    auto fail = [&](const std::string& why) {
        error = "object template: " + why;
        return false;
    };
    // Tested before anything else, so the recursion is bounded. The root is depth 0, so an object
    // at depth 64 still passes and one at 65 is refused.
    if (depth > 64) return fail("nested deeper than 64 levels");
    if (!o.is_object()) return fail("an object entry is not an object");
    const uint64_t maxParts = AssetLimits::maxAssetBytes() / AssetLimits::kScenePartBytes;
    const auto tooMany = [&] {
        return fail("more objects and components than max_asset_bytes (" +
                    std::to_string(AssetLimits::maxAssetBytes()) + ") allows a copy to take (" +
                    std::to_string(maxParts) + " at most)");
    };
    // parts is shared by the whole recursion, so the limit applies to the tree, not to each
    // object. With maxParts at 1000, a lone root with 999 components passes and one with 1000 is
    // refused.
    if (++parts > maxParts) return tooMany();
    auto typed = [&](const char* key, json::value_t t1, json::value_t t2 = json::value_t::discarded) {
        // A missing key is fine; only a value of the wrong type fails. The default for t2,
        // discarded, matches no value in a parsed document.
        auto it = o.find(key);
        return it == o.end() || it->type() == t1 || it->type() == t2 ||
               (t1 == json::value_t::number_float && it->is_number());
    };
    // layer needs both integer types because nlohmann::json parses 5 as unsigned and -5 as signed.
    if (!typed("name", json::value_t::string) || !typed("tag", json::value_t::string) ||
        !typed("active", json::value_t::boolean) ||
        !typed("layer", json::value_t::number_integer, json::value_t::number_unsigned))
        return fail("a name, tag, active or layer value has the wrong type");
    for (const char* key : {"position", "rotation", "scale"}) {
        auto it = o.find(key);
        if (it == o.end()) continue;
        if (!it->is_array()) return fail(std::string(key) + " is not an array");
        for (auto& v : *it)
            if (!v.is_number()) return fail(std::string(key) + " holds a value that is not a number");
    }
    if (auto it = o.find("components"); it != o.end()) {
        if (!it->is_array()) return fail("components is not an array");
        // The whole list is charged at once, so an oversized one is refused before its entries are
        // walked.
        parts += it->size();
        if (parts > maxParts) return tooMany();
        for (auto& c : *it) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                return fail("a component has no type name");
            if (c.contains("enabled") && !c["enabled"].is_boolean()) return fail("a component's enabled is not a bool");
            if (c.contains("fields")) {
                if (!c["fields"].is_object()) return fail("a component's fields are not an object");
                // Only references are checked here: {"ref": 5} fails, while any other field value
                // passes unexamined.
                for (auto& [key, value] : c["fields"].items())
                    if (value.is_object() && value.contains("ref") && !value["ref"].is_string())
                        return fail("the reference of field '" + key + "' is not a path");
            }
        }
    }
    if (auto it = o.find("children"); it != o.end()) {
        if (!it->is_array()) return fail("children is not an array");
        // depth grows along each branch, while parts keeps adding up across siblings.
        for (auto& child : *it)
            if (!validObject(child, depth + 1, parts, error)) return false;
    }
    return true;
}
}  // namespace

ObjectTemplate::ObjectTemplate() : ObjectTemplate(nlohmann::json::object()) {}

// Takes over root and names the asset after it. A "name" that is present must be a string, since
// value() throws on another type; Parse has checked that. The is_object test matters because
// value() also throws on anything but an object.
ObjectTemplate::ObjectTemplate(nlohmann::json root) : root_(std::make_unique<nlohmann::json>(std::move(root))) {
    if (root_->is_object()) setName(root_->value("name", std::string()));
}

// Defined here, where nlohmann::json is a complete type, as destroying root_ requires.
ObjectTemplate::~ObjectTemplate() = default;

// Returns the new root, or null when the template is destroyed, no engine runs or the engine built
// nothing. The stored JSON is copied, not changed, so one template can be instantiated repeatedly.
GameObject* ObjectTemplate::Instantiate(Transform* parent) const {
    Engine* engine = Engine::currentOrNull();
    if (isDestroyed() || !engine) {
        Log::error("Instantiate: the object template '" + name() + "' is destroyed or no engine runs");
        return nullptr;
    }
    // References resolve against the roots built by the same call, so every
    // path that names the template's root lands in this copy.
    auto created = engine->instantiateSceneData(nlohmann::json{{"objects", nlohmann::json::array({*root_})}}, parent);
    if (created.empty()) return nullptr;
    // Renamed only after the build, so paths that use the root's original name still match while
    // references are resolved. "Lamp" becomes "Lamp(Clone)".
    created.front()->setName(created.front()->name() + "(Clone)");
    return created.front();
}

std::shared_ptr<ObjectTemplate> ObjectTemplate::Parse(std::string_view json, std::string& error) {
    nlohmann::json data = nlohmann::json::parse(json, nullptr, false);
    if (data.is_discarded()) {
        error = "object template is not valid JSON";
        return nullptr;
    }
    // Accepts both the scene form, {"objects": [root]}, and a bare root object.
    if (data.is_object() && data.contains("objects")) {
        const auto& objects = data["objects"];
        // One root only, because Instantiate returns a single object.
        if (!objects.is_array() || objects.size() != 1) {
            error = "object template must hold exactly one root object";
            return nullptr;
        }
        // objects refers into data itself. This works because json's assignment takes its argument
        // by value, so the root is copied before the old contents are released; objects must not
        // be used afterwards.
        data = objects[0];
    }
    // Only the root must have a name; validObject lets descendants go without one.
    if (!data.is_object() || !data.contains("name") || !data["name"].is_string()) {
        error = "object template needs a root object with a name";
        return nullptr;
    }
    // Starts at zero for each template, as validObject only ever adds to it.
    uint64_t parts = 0;
    if (!validObject(data, 0, parts, error)) return nullptr;
    return std::make_shared<ObjectTemplate>(std::move(data));
}

void ObjectTemplate::bindMembers(ClassBinder<ObjectTemplate>& b) {
    // Both overloads are bound under one name and differ in whether a parent is passed.
    b.method("Instantiate", &ObjectTemplate::InstantiateAtRoot)
        .doc("Makes a copy of the template at the scene root.")
        .method("Instantiate", &ObjectTemplate::Instantiate)
        .doc("Makes a copy of the template under parent.")
        .args("parent");
}

NH_REGISTER_CLASS(ObjectTemplate, "Engine.ObjectTemplate", Asset);

}  // namespace engine
