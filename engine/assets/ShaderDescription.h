// A shader as a bundle carries it: the shader's name (the renderer looks its
// compiled programs up by that name) and its declared property defaults.
// Compiling and the "supported" query belong to the renderer.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"

namespace engine {

class ShaderDescription : public Asset {
public:
    static constexpr const char* kAssetType = "Shader";
    const char* assetType() const override { return kAssetType; }

    std::string shaderName;  // "Sprites/Default", "Custom/ScreenRain", ...
    nlohmann::json properties = nlohmann::json::object();

    // {"name": "...", "properties": {...}}; none with the reason on bad input.
    static std::shared_ptr<ShaderDescription> Parse(std::string_view json, std::string& error);
};

using ShaderDescriptionPtr = std::shared_ptr<ShaderDescription>;

}  // namespace engine
