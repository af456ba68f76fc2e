// Group opacity over a subtree: the alpha multiplies the drawn alpha of every
// graphic below (nested groups multiply unless one ignores its parents);
// interactable and blocksRaycasts switch the subtree's widgets and hits.
// Alpha is clamped to [0, 1] where it is used, so a fade that overshoots
// below 0 reads as fully transparent.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UIRoles.h"

namespace engine {

class CanvasGroup : public Behaviour {
public:
    CanvasGroup() { addRoles(ui::kCanvasGroupRole); }
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    float clampedAlpha() const;

    // The groups above an object (the object included), folded.
    static float effectiveAlpha(const GameObject* go);
    static bool effectiveInteractable(const GameObject* go);
    static bool effectiveBlocksRaycasts(const GameObject* go);

    static void bindMembers(ClassBinder<CanvasGroup>& b);
};

}  // namespace engine
