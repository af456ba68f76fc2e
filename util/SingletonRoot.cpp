/*
 * Creates the root object on first use, and again whenever the handle tests empty, keeping it
 * across scene loads.
 */
#include "util/SingletonRoot.h"

#include "engine/core/Engine.h"

namespace GameWork {

namespace {
engine::Handle<engine::GameObject> root;
}

engine::GameObject* SingletonRoot::GetSingletonRootObj() {
    if (!root) {
        engine::GameObject* go = engine::GameObject::Create("_SingletonRoot");
        engine::DontDestroyOnLoad(go);
        root = go;
    }
    return root.get();
}

}  // namespace GameWork
