/*
 * Converts a material between its JSON form and a MaterialDescription. Parse builds a fresh object
 * section by section and gives up at the first malformed value, so a caller gets a complete
 * description or none. It records textures only as bundle and name references and leaves the
 * textures map empty. ToJson writes the same sections and leaves out empty ones, which Parse
 * accepts as absent.
 */
#include "engine/assets/MaterialDescription.h"

#include "engine/reflect/ClassDB.h"

#include <algorithm>
#include <cfloat>

#include <nlohmann/json.hpp>

namespace engine {

namespace {
// JSON numbers may lie outside float's range; narrowing those is undefined.
float toFloat(const nlohmann::json& v) {
    // A value such as 1e60 becomes FLT_MAX.
    return static_cast<float>(std::clamp(v.get<double>(), -double(FLT_MAX), double(FLT_MAX)));
}

// out may be partly written when this returns false, so callers use it only on success.
bool fourNumbers(const nlohmann::json& v, float out[4]) {
    if (!v.is_array() || v.size() != 4) return false;
    for (int i = 0; i < 4; ++i) {
        if (!v[i].is_number()) return false;
        out[i] = toFloat(v[i]);
    }
    return true;
}
}  // namespace

bool MaterialDescription::IsKeywordEnabled(const std::string& keyword) const {
    // An exact, case-sensitive match by linear search.
    return std::find(keywords.begin(), keywords.end(), keyword) != keywords.end();
}

std::shared_ptr<MaterialDescription> MaterialDescription::Parse(std::string_view json, std::string& error) {
    // The false turns exceptions off: bad JSON yields a discarded value, tested below.
    const auto data = nlohmann::json::parse(json, nullptr, false);
    auto fail = [&](const std::string& why) {
        error = "material: " + why;
        // Returning nullptr lets each check end Parse with "return fail(...)", as it converts to
        // an empty shared_ptr.
        return nullptr;
    };
    if (data.is_discarded() || !data.is_object()) return fail("not a JSON object");
    auto m = std::make_shared<MaterialDescription>();
    auto shader = data.find("shader");
    if (shader == data.end() || !shader->is_string() || shader->get<std::string>().empty())
        return fail("names no shader");
    m->shaderName = shader->get<std::string>();
    if (auto q = data.find("renderQueue"); q != data.end()) {
        if (!q->is_number_integer() || q->get<int64_t>() < -1 || q->get<int64_t>() > 100000)
            return fail("renderQueue is not an integer in -1..100000");
        m->renderQueue = q->get<int>();
    }
    // Null when the key is absent, which makes every section using it optional. A key present with
    // a JSON null is not absent: "floats": null fails as not an object.
    auto section = [&](const char* key) -> const nlohmann::json* {
        auto it = data.find(key);
        return it == data.end() ? nullptr : &*it;
    };
    if (auto* k = section("keywords")) {
        if (!k->is_array()) return fail("keywords are not a list");
        for (auto& w : *k) {
            if (!w.is_string()) return fail("a keyword is not a string");
            // Order and duplicates are kept as given.
            m->keywords.push_back(w.get<std::string>());
        }
    }
    if (auto* f = section("floats")) {
        if (!f->is_object()) return fail("floats are not an object");
        for (auto& [name, v] : f->items()) {
            if (!v.is_number()) return fail("float '" + name + "' is not a number");
            m->floats[name] = toFloat(v);
        }
    }
    if (auto* vs = section("vectors")) {
        if (!vs->is_object()) return fail("vectors are not an object");
        for (auto& [name, v] : vs->items()) {
            float x[4];
            if (!fourNumbers(v, x)) return fail("vector '" + name + "' is not four numbers");
            m->vectors[name] = {x[0], x[1], x[2], x[3]};
        }
    }
    if (auto* cs = section("colors")) {
        if (!cs->is_object()) return fail("colors are not an object");
        for (auto& [name, v] : cs->items()) {
            float x[4];
            if (!fourNumbers(v, x)) return fail("colour '" + name + "' is not four numbers");
            m->colors[name] = {x[0], x[1], x[2], x[3]};
        }
    }
    if (auto* ts = section("textures")) {
        if (!ts->is_object()) return fail("textures are not an object");
        for (auto& [name, v] : ts->items()) {
            // The contains tests must come first: data is const, and operator[] on a const json
            // object requires the key to exist.
            if (!v.is_object() || !v.contains("name") || !v["name"].is_string() ||
                (v.contains("bundle") && !v["bundle"].is_string()))
                return fail("texture '" + name + "' is not {\"bundle\", \"name\"}");
            // A missing "bundle" is stored as an empty string, meaning the material's own bundle.
            m->textureRefs[name] = {v.value("bundle", std::string()), v["name"].get<std::string>()};
        }
    }
    return m;
}

std::string MaterialDescription::ToJson() const {
    nlohmann::json j;
    // Written even when empty, though Parse refuses an empty shader name, so set shaderName before
    // the result is to be read back.
    j["shader"] = shaderName;
    // A negative queue is left out, and Parse then falls back to its default of -1.
    if (renderQueue >= 0) j["renderQueue"] = renderQueue;
    if (!keywords.empty()) j["keywords"] = keywords;
    // Indexing j["floats"] creates the section on first use, so an empty map leaves no key behind.
    // The same holds for the three loops below.
    for (auto& [k, v] : floats) j["floats"][k] = v;
    for (auto& [k, v] : vectors) j["vectors"][k] = {v.x, v.y, v.z, v.w};
    for (auto& [k, v] : colors) j["colors"][k] = {v.r, v.g, v.b, v.a};
    // Pairs that start with a string make a JSON object, whereas the four plain numbers above make
    // an array.
    for (auto& [k, v] : textureRefs) j["textures"][k] = {{"bundle", v.bundle}, {"name", v.name}};
    return j.dump();
}

NH_REGISTER_CLASS(MaterialDescription, "Engine.MaterialDescription", Asset);

}  // namespace engine
