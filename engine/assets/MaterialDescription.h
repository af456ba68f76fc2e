// A material as a bundle carries it: the shader by name, the render queue,
// enabled keywords and named float, vector, colour and texture properties.
// The renderer turns it into its Material; textures are resolved when the
// bundle loads the material (from the same bundle or an open dependency).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/Texture.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine {

class MaterialDescription : public Asset {
public:
    static constexpr const char* kAssetType = "Material";
    const char* assetType() const override { return kAssetType; }

    struct TextureRef {
        std::string bundle;  // bundle key; the material's own bundle when empty
        std::string name;
    };

    std::string shaderName;
    int renderQueue = -1;  // -1: the shader's own
    std::vector<std::string> keywords;
    std::map<std::string, float> floats;
    std::map<std::string, Vector4> vectors;
    std::map<std::string, Color> colors;
    std::map<std::string, TextureRef> textureRefs;
    // Filled on load; a reference that could not be resolved is absent.
    std::map<std::string, TexturePtr> textures;

    bool IsKeywordEnabled(const std::string& keyword) const;

    // Parses the material JSON; none with the reason on bad input.
    static std::shared_ptr<MaterialDescription> Parse(std::string_view json, std::string& error);
    // The JSON form Parse reads (the packer writes it).
    std::string ToJson() const;
};

using MaterialDescriptionPtr = std::shared_ptr<MaterialDescription>;

}  // namespace engine
