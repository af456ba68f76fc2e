// Role bits of the UI component classes (Component::roles), read by the
// canvas walk instead of casting every component of every object.
#pragma once

#include <cstdint>

#include "engine/core/GameObject.h"

namespace engine::ui {
enum Role : uint32_t {
    kRectTransformRole = 1u << 0,
    kGraphicRole = 1u << 1,
    kMaskableRole = 1u << 2,
    kCanvasGroupRole = 1u << 3,
    kRectMaskRole = 1u << 4,
    kCanvasRole = 1u << 5,
    kMeshModifierRole = 1u << 6,
};

// The first live component of go with the role, as T (which the role implies).
template <class T>
T* componentWithRole(const GameObject* go, uint32_t role) {
    T* found = nullptr;
    if (go)
        go->forEachComponent([&](Component* c) {
            if (!found && (c->roles() & role)) found = static_cast<T*>(c);
        });
    return found;
}
}  // namespace engine::ui
