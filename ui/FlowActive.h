// Shows a sprite renderer only while every one of a set of objects is active
// by its own flag (an empty set shows it).
#pragma once

#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/SpriteRenderer.h"

class FlowActive : public engine::Behaviour {
public:
    engine::Handle<engine::SpriteRenderer> render;
    // Absent (none) changes nothing; present, even empty, decides each frame.
    std::optional<std::vector<engine::Handle<engine::GameObject>>> tragets;

    void Start() override;
    void Update() override;
    static void bindMembers(engine::ClassBinder<FlowActive>& b);
};
