/*
 * Parses a bundle's shader entry into an asset, refusing one without a non-empty name and giving
 * back only the error text on failure.
 */
#include "engine/assets/ShaderDescription.h"

#include "engine/reflect/ClassDB.h"

namespace engine {

std::shared_ptr<ShaderDescription> ShaderDescription::Parse(std::string_view json, std::string& error) {
    const auto data = nlohmann::json::parse(json, nullptr, false);
    if (data.is_discarded() || !data.is_object()) {
        error = "shader entry is not a JSON object";
        return nullptr;
    }
    auto name = data.find("name");
    if (name == data.end() || !name->is_string() || name->get<std::string>().empty()) {
        error = "shader entry names no shader";
        return nullptr;
    }
    auto s = std::make_shared<ShaderDescription>();
    s->shaderName = name->get<std::string>();
    // Absent properties leave the default empty object; present ones must be an object, or the
    // half-filled description is dropped and none is returned.
    if (auto p = data.find("properties"); p != data.end()) {
        if (!p->is_object()) {
            error = "shader properties are not an object";
            return nullptr;
        }
        s->properties = *p;
    }
    return s;
}

NH_REGISTER_CLASS(ShaderDescription, "Engine.ShaderDescription", Asset);

}  // namespace engine
