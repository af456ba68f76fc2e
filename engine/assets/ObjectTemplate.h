// An object template: one scene object with its components, field values and
// children, kept as scene data. Instantiate builds a fresh copy in the active
// scene; a field that refers to an object of the template by path
// ({"ref": "Root/Child"}) points into that copy, never into another one.
// Depends on the engine's scene-data loader; holds no live objects itself.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/assets/Asset.h"

namespace engine {

class GameObject;
class Transform;
template <class T>
class ClassBinder;

class ObjectTemplate : public Asset {
public:
    static constexpr const char* kAssetType = "GameObject";
    ObjectTemplate();
    explicit ObjectTemplate(nlohmann::json root);
    ~ObjectTemplate() override;
    const char* assetType() const override { return kAssetType; }

    // The root object in scene-data form ({"name", "components", "children", ...}).
    const nlohmann::json& data() const { return *root_; }
    // The copy's root, named after the template with "(Clone)" appended, under
    // parent (world placement of the template kept as local placement).
    // None when the template was destroyed or no engine runs.
    GameObject* Instantiate(Transform* parent = nullptr) const;

    // Parses template JSON (an object, or {"objects": [one object]}); none
    // with the reason on bad input.
    static std::shared_ptr<ObjectTemplate> Parse(std::string_view json, std::string& error);

    // Instantiate at the scene root, for the reflection path.
    GameObject* InstantiateAtRoot() const { return Instantiate(nullptr); }
    static void bindMembers(ClassBinder<ObjectTemplate>& b);

private:
    // Behind a pointer so that includers need not parse the JSON library.
    std::unique_ptr<nlohmann::json> root_;
};

using ObjectTemplatePtr = std::shared_ptr<ObjectTemplate>;

}  // namespace engine
