/*
 * Turns a parsed JSON document into SceneData, checking and copying it in one recursive descent.
 * fromJson walks the top-level list, object reads one node and calls itself for the children, and
 * component reads one attached entry. The small readers share a contract: a missing or null key
 * gives the fallback, a value of the wrong type throws ShapeError. Every level extends the path
 * string it hands down, so the error caught in fromJson already names the full location. Keys that
 * no reader asks for are ignored.
 */
#include "engine/core/SceneData.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

using nlohmann::json;

// Thrown only inside this file, to unwind a failed check to fromJson.
struct ShapeError {
    std::string path, what;
};

[[noreturn]] void fail(const std::string& path, const std::string& what) { throw ShapeError{path, what}; }

// Treats an explicit null like an absent key. The returned pointer refers into the document, so it
// must not outlive it.
const json* member(const json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::string text(const json& o, const char* key, const std::string& path, std::string fallback) {
    const json* v = member(o, key);
    if (!v) return fallback;
    if (!v->is_string()) fail(path + "." + key, "expected a string");
    return v->get<std::string>();
}

bool flag(const json& o, const char* key, const std::string& path, bool fallback) {
    const json* v = member(o, key);
    if (!v) return fallback;
    if (!v->is_boolean()) fail(path + "." + key, "expected true or false");
    return v->get<bool>();
}

int integer(const json& o, const char* key, const std::string& path, int fallback) {
    const json* v = member(o, key);
    if (!v) return fallback;
    // The range is tested at 64 bits before narrowing, so 3000000000 is refused instead of being
    // cut down to int. A literal such as 2.0 is stored as floating point and refused too.
    if (!v->is_number_integer() || v->get<int64_t>() < std::numeric_limits<int>::min() ||
        v->get<int64_t>() > std::numeric_limits<int>::max())
        fail(path + "." + key, "expected a whole number");
    return v->get<int>();
}

Vector3 vector(const json& o, const char* key, const std::string& path, Vector3 fallback) {
    const json* v = member(o, key);
    if (!v) return fallback;
    const std::string at = path + "." + key;
    if (!v->is_array() || v->size() < 2 || v->size() > 3) fail(at, "expected an array of two or three numbers");
    // Two numbers leave z at 0: [5, 7] gives (5, 7, 0). The fallback counts only when the key is
    // absent, never for a single missing element.
    float xyz[3] = {0, 0, 0};
    for (size_t i = 0; i < v->size(); ++i) {
        if (!(*v)[i].is_number()) fail(at + "[" + std::to_string(i) + "]", "expected a number");
        xyz[i] = (*v)[i].get<float>();
    }
    return {xyz[0], xyz[1], xyz[2]};
}

// Returns null for an absent key, which callers take as an empty list.
const json* array(const json& o, const char* key, const std::string& path) {
    const json* v = member(o, key);
    if (v && !v->is_array()) fail(path + "." + key, "expected an array");
    return v;
}

SceneComponentData component(const json& c, const std::string& path) {
    if (!c.is_object()) fail(path, "expected an object");
    SceneComponentData data;
    data.type = text(c, "type", path, "");
    data.enabled = flag(c, "enabled", path, true);
    if (const json* fields = member(c, "fields")) {
        if (!fields->is_object()) fail(path + ".fields", "expected an object");
        // The json type keeps object keys sorted, so fields arrive in key order rather than file
        // order.
        for (auto& [key, value] : fields->items()) {
            // Here a null "ref" is an error, unlike null elsewhere. Values without "ref" are
            // copied unchecked.
            if (value.is_object() && value.contains("ref") && !value["ref"].is_string())
                fail(path + ".fields." + key + ".ref", "expected a string");
            data.fields.emplace_back(key, value);
        }
    }
    return data;
}

// Deeper trees are refused: building one recurses once per level.
constexpr int kMaxDepth = 64;

SceneObjectData object(const json& o, const std::string& path, int depth = 0) {
    if (!o.is_object()) fail(path, "expected an object");
    // Top-level objects have depth 0, so depth 64 still passes and 65 fails. Testing before the
    // children are read also bounds this function's own recursion.
    if (depth > kMaxDepth) fail(path, "nested deeper than " + std::to_string(kMaxDepth) + " levels");
    SceneObjectData data;
    // Passing the member as its own fallback keeps the default declared in the struct.
    data.name = text(o, "name", path, data.name);
    data.active = flag(o, "active", path, true);
    data.tag = text(o, "tag", path, data.tag);
    data.layer = integer(o, "layer", path, 0);
    data.position = vector(o, "position", path, {});
    data.rotation = vector(o, "rotation", path, {});
    data.scale = vector(o, "scale", path, Vector3::one());
    if (const json* list = array(o, "components", path))
        for (size_t i = 0; i < list->size(); ++i)
            data.components.push_back(component((*list)[i], path + ".components[" + std::to_string(i) + "]"));
    if (const json* list = array(o, "children", path))
        for (size_t i = 0; i < list->size(); ++i)
            data.children.push_back(object((*list)[i], path + ".children[" + std::to_string(i) + "]", depth + 1));
    return data;
}

}  // namespace

std::optional<SceneData> SceneData::fromJson(const json& document, std::string& error) {
    // Only ShapeError becomes a returned reason; other exceptions pass through. `error` is written
    // on failure alone.
    try {
        if (!document.is_object()) fail("(top level)", "expected an object");
        SceneData scene;
        // A document without "objects" is valid and gives an empty scene.
        if (const json* list = member(document, "objects")) {
            if (!list->is_array()) fail("objects", "expected an array");
            for (size_t i = 0; i < list->size(); ++i)
                scene.objects.push_back(object((*list)[i], "objects[" + std::to_string(i) + "]"));
        }
        return scene;
    } catch (const ShapeError& e) {
        error = e.path + ": " + e.what;
        return std::nullopt;
    }
}

}  // namespace engine
