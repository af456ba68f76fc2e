// Materials: a shader with property values (float, vector, colour, texture)
// by name or by property id, a render queue and enabled keywords. A material
// is shared by every renderer that holds it; a renderer's own material is a
// copy made on first request. CPU data only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/Texture.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"

namespace engine {

// A texture a draw can sample: an image or a render texture.
struct TextureRef {
    TexturePtr texture;
    RenderTexturePtr renderTexture;

    TextureRef() = default;
    TextureRef(TexturePtr t) : texture(std::move(t)) {}
    TextureRef(RenderTexturePtr rt) : renderTexture(std::move(rt)) {}
    explicit operator bool() const { return texture || renderTexture; }
    const void* identity() const {
        return texture ? static_cast<const void*>(texture.get()) : static_cast<const void*>(renderTexture.get());
    }
    friend bool operator==(const TextureRef& a, const TextureRef& b) { return a.identity() == b.identity(); }
    int width() const { return texture ? texture->width() : renderTexture ? renderTexture->width() : 0; }
    int height() const { return texture ? texture->height() : renderTexture ? renderTexture->height() : 0; }
};

class Material : public Asset {
public:
    explicit Material(ShaderPtr shader);
    Material(const Material& other);
    const char* assetType() const override { return "Material"; }

    const ShaderPtr& shader() const { return shader_; }
    void setShader(ShaderPtr shader);

    // -1 (the default) uses the shader's queue.
    int renderQueue() const;
    void setRenderQueue(int queue) { renderQueue_ = queue; }

    void SetFloat(int id, float v);
    void SetFloat(const std::string& name, float v) { SetFloat(Shader::PropertyToID(name), v); }
    float GetFloat(int id) const;
    float GetFloat(const std::string& name) const { return GetFloat(Shader::PropertyToID(name)); }
    void SetVector(int id, Vector4 v);
    void SetVector(const std::string& name, Vector4 v) { SetVector(Shader::PropertyToID(name), v); }
    Vector4 GetVector(int id) const;
    Vector4 GetVector(const std::string& name) const { return GetVector(Shader::PropertyToID(name)); }
    void SetColor(int id, Color c) { SetVector(id, {c.r, c.g, c.b, c.a}); }
    void SetColor(const std::string& name, Color c) { SetColor(Shader::PropertyToID(name), c); }
    Color GetColor(int id) const;
    Color GetColor(const std::string& name) const { return GetColor(Shader::PropertyToID(name)); }
    void SetTexture(int id, TextureRef t);
    void SetTexture(const std::string& name, TextureRef t) { SetTexture(Shader::PropertyToID(name), std::move(t)); }
    TextureRef GetTexture(int id) const;
    TextureRef GetTexture(const std::string& name) const { return GetTexture(Shader::PropertyToID(name)); }
    bool HasProperty(int id) const { return find(id) != nullptr; }
    bool HasProperty(const std::string& name) const { return HasProperty(Shader::PropertyToID(name)); }

    // "_MainTex" and "_Color".
    TextureRef mainTexture() const;
    void setMainTexture(TextureRef t);
    Color color() const;
    void setColor(Color c);

    void EnableKeyword(const std::string& keyword);
    void DisableKeyword(const std::string& keyword);
    bool IsKeywordEnabled(const std::string& keyword) const;
    const std::vector<std::string>& enabledKeywords() const { return keywords_; }
    // Bit i set when the shader's keyword i is enabled.
    uint32_t keywordMask() const;

    struct Property {
        enum class Kind { Float, Vector, Texture } kind;
        int id;
        Vector4 value;
        TextureRef texture;
    };
    const std::vector<Property>& properties() const { return properties_; }
    const Property* find(int id) const;

    // Shared defaults: "Sprites/Default" and "UI/Default".
    static const std::shared_ptr<Material>& DefaultSprite();
    static const std::shared_ptr<Material>& DefaultUI();

private:
    Property& slot(int id, Property::Kind kind);
    ShaderPtr shader_;
    int renderQueue_ = -1;
    std::vector<Property> properties_;
    std::vector<std::string> keywords_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
