/*
 * Stores a shader together with property values, textures and keywords that override or select its
 * behaviour. Values live in a short list searched by property id, where setters add or reuse an
 * entry and getters fall back to a default when none exists. Keywords are kept as text and turned
 * into the shader's bit mask on request. The end of the code supplies shared default materials and
 * exposes the name-based accessors to reflection.
 */
#include "engine/render/Material.h"

#include "engine/reflect/ClassDB.h"

#include <algorithm>

#include "engine/platform/Log.h"

namespace engine {

namespace {
// Resolved once during static initialisation, so the main texture and colour accessors need no
// string lookup.
const int kMainTex = Shader::PropertyToID("_MainTex");
const int kColor = Shader::PropertyToID("_Color");
}  // namespace

// A null shader is allowed; the material then gets no name here.
Material::Material(ShaderPtr shader) : shader_(std::move(shader)) {
    if (shader_) setName(shader_->name());
}

// The base is built fresh and only the name is derived from the source: "Wood" becomes "Wood
// (Instance)". Later property or keyword changes on the copy do not affect the original's lists.
Material::Material(const Material& other)
    : Asset(),
      shader_(other.shader_),
      renderQueue_(other.renderQueue_),
      properties_(other.properties_),
      keywords_(other.keywords_) {
    setName(other.name() + " (Instance)");
}

// Properties, keywords and the queue override survive the change, and keywords are matched against
// the new shader at the next keywordMask call.
void Material::setShader(ShaderPtr shader) { shader_ = std::move(shader); }

int Material::renderQueue() const {
    // A negative stored value means no override, so the shader's queue applies, or the opaque
    // queue without a shader.
    if (renderQueue_ >= 0) return renderQueue_;
    return shader_ ? shader_->renderQueue() : kOpaqueQueue;
}

// The pointer aims into the list and is valid only until an entry is added.
const Material::Property* Material::find(int id) const {
    for (auto& p : properties_)
        if (p.id == id) return &p;
    return nullptr;
}

// Keeps one entry per id. Reusing an entry under another kind changes the tag but leaves the field
// the setter does not write. The reference must be used before another slot is added, which may
// move the list.
Material::Property& Material::slot(int id, Property::Kind kind) {
    for (auto& p : properties_)
        if (p.id == id) {
            p.kind = kind;
            return p;
        }
    properties_.push_back({kind, id, {}, {}});
    return properties_.back();
}

// The unused components become zero, so reading this property as a vector gives (v, 0, 0, 0).
void Material::SetFloat(int id, float v) { slot(id, Property::Kind::Float).value = {v, 0, 0, 0}; }
float Material::GetFloat(int id) const {
    const Property* p = find(id);
    // The kind is not checked: after setting the vector (2, 3, 4, 5) this returns 2.
    return p ? p->value.x : 0.0f;
}
void Material::SetVector(int id, Vector4 v) { slot(id, Property::Kind::Vector).value = v; }
Vector4 Material::GetVector(int id) const {
    const Property* p = find(id);
    return p ? p->value : Vector4{};
}
Color Material::GetColor(int id) const {
    const Property* p = find(id);
    // An unset _Color reads as white, which leaves a multiplied tint unchanged; other unset
    // colours read as transparent.
    if (!p) return id == kColor ? Color::white() : Color::clear();
    return {p->value.x, p->value.y, p->value.z, p->value.w};
}
void Material::SetTexture(int id, TextureRef t) { slot(id, Property::Kind::Texture).texture = std::move(t); }
TextureRef Material::GetTexture(int id) const {
    const Property* p = find(id);
    return p ? p->texture : TextureRef{};
}

TextureRef Material::mainTexture() const { return GetTexture(kMainTex); }
void Material::setMainTexture(TextureRef t) { SetTexture(kMainTex, std::move(t)); }
Color Material::color() const { return GetColor(kColor); }
void Material::setColor(Color c) { SetColor(kColor, c); }

void Material::EnableKeyword(const std::string& keyword) {
    // Prevents duplicates, so a keyword enabled twice is gone after one disable.
    if (!IsKeywordEnabled(keyword)) keywords_.push_back(keyword);
}
void Material::DisableKeyword(const std::string& keyword) { std::erase(keywords_, keyword); }
bool Material::IsKeywordEnabled(const std::string& keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

uint32_t Material::keywordMask() const {
    if (!shader_) return 0;
    uint32_t mask = 0;
    for (auto& k : keywords_)
        if (int i = shader_->keywordIndex(k); i >= 0) mask |= 1u << i;
    return mask;
}

namespace {
MaterialPtr makeDefault(const char* shaderName) {
    auto shader = Shader::Find(shaderName);
    // A missing shader is logged but still yields a named material with a null shader, so callers
    // get a non-null pointer.
    if (!shader) Log::error(std::string("Built-in shader missing: ") + shaderName);
    auto m = std::make_shared<Material>(shader);
    m->setName(std::string(shaderName));
    return m;
}
}  // namespace

const MaterialPtr& Material::DefaultSprite() {
    // Created on the first call and then shared, so edits reach all its users. A failed shader
    // lookup is kept too, so shaders must be findable before that call.
    static MaterialPtr m = makeDefault("Sprites/Default");
    return m;
}
const MaterialPtr& Material::DefaultUI() {
    static MaterialPtr m = makeDefault("UI/Default");
    return m;
}

namespace {
// Materials by property name for gameplay code (ids stay shell-side).
struct MaterialMembers {
    static void bindMembers(ClassBinder<Material>& b) {
        // Reading this gives the effective queue, including the shader's own when no override is
        // set.
        b.property("renderQueue", &Material::renderQueue, &Material::setRenderQueue)
            .doc("The material's drawing order; lower draws first.")
            .bind();
        // The casts pick the overloads taking a property name over those taking an integer id.
        b.method("SetFloat", static_cast<void (Material::*)(const std::string&, float)>(&Material::SetFloat))
            .doc("Sets the float property name.")
            .args("name", "value")
            .bind();
        b.method("GetFloat", static_cast<float (Material::*)(const std::string&) const>(&Material::GetFloat))
            .doc("The float property name.")
            .args("name")
            .bind();
        b.method("SetVector", static_cast<void (Material::*)(const std::string&, Vector4)>(&Material::SetVector))
            .doc("Sets the vector property name.")
            .args("name", "value")
            .bind();
        b.method("GetVector", static_cast<Vector4 (Material::*)(const std::string&) const>(&Material::GetVector))
            .doc("The vector property name.")
            .args("name")
            .bind();
        b.method("SetColor", static_cast<void (Material::*)(const std::string&, Color)>(&Material::SetColor))
            .doc("Sets the colour property name.")
            .args("name", "color")
            .bind();
        b.method("GetColor", static_cast<Color (Material::*)(const std::string&) const>(&Material::GetColor))
            .doc("The colour property name.")
            .args("name")
            .bind();
    }
};
}  // namespace

NH_REGISTER_CLASS_WITH(Material, "Engine.Material", Asset, MaterialMembers);

}  // namespace engine
