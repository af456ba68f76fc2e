/*
 * Folds the groups from an object up to the root into one opacity or flag, for callers that ask
 * about a single object; Canvas::walk applies the groups itself on its way down.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

// NaN needs its own test, because clamp's comparisons would let it through.
float CanvasGroup::clampedAlpha() const { return std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f); }

namespace {
// Visits enabled groups from the object upwards until f returns false or a group ignores its
// parents. That group is still folded in: 0.5 ignoring a parent of 0.2 gives 0.5. A null object
// visits none, leaving the callers' defaults.
template <class F>
void forGroups(const GameObject* go, F&& f) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
            if (!g->isActiveAndEnabled()) continue;
            if (!f(*g) || g->ignoreParentGroups) return;
        }
}
}  // namespace

float CanvasGroup::effectiveAlpha(const GameObject* go) {
    float a = 1;
    forGroups(go, [&](const CanvasGroup& g) {
        a *= g.clampedAlpha();
        return true;
    });
    return a;
}

bool CanvasGroup::effectiveInteractable(const GameObject* go) {
    bool on = true;
    // Returns the value just assigned, so the first false ends the walk; no group further up could
    // turn it on again.
    forGroups(go, [&](const CanvasGroup& g) { return on = on && g.interactable; });
    return on;
}

bool CanvasGroup::effectiveBlocksRaycasts(const GameObject* go) {
    bool on = true;
    forGroups(go, [&](const CanvasGroup& g) { return on = on && g.blocksRaycasts; });
    return on;
}

void CanvasGroup::bindMembers(ClassBinder<CanvasGroup>& b) {
    b.field("alpha", &CanvasGroup::alpha).doc("Opacity of the group's graphics, 0 to 1.").bind();
    b.field("interactable", &CanvasGroup::interactable).doc("Whether the group's controls take input.").bind();
    b.field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .doc("Whether the group's graphics catch the pointer.")
        .bind();
    b.field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)
        .doc("Whether parent groups' settings are ignored.")
        .bind();
}

NH_REGISTER_CLASS(CanvasGroup, "Engine.UI.CanvasGroup", Behaviour);

}  // namespace engine
