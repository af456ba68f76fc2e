// The typed description of a scene file. A file is checked whole before any
// object is built, so a file of the wrong shape leaves the loaded scene as it
// was; the error names the JSON path of the first wrong value.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/Vector3.h"

namespace engine {

struct SceneComponentData {
    std::string type;
    bool enabled = true;
    // Field values: a {"ref": "path"} object or a plain value; references are
    // checked to hold a string path.
    std::vector<std::pair<std::string, nlohmann::json>> fields;
};

struct SceneObjectData {
    std::string name = "New Game Object";
    bool active = true;
    std::string tag = "Untagged";
    int layer = 0;
    Vector3 position{};
    Vector3 rotation{};
    Vector3 scale = Vector3::one();
    std::vector<SceneComponentData> components;
    std::vector<SceneObjectData> children;
};

class GameObject;

// The object a scene-data path names: while a scene's nested references are
// set, its own objects (active or not, the scene's roots first); otherwise
// the active object GameObject::Find gives. None when nothing fits.
GameObject* resolveScenePath(const std::string& path);

struct SceneData {
    std::vector<SceneObjectData> objects;

    // The description of a parsed document, or none with the reason in
    // `error` ("objects[0].position[1]: expected a number").
    static std::optional<SceneData> fromJson(const nlohmann::json& document, std::string& error);
};

}  // namespace engine
