/*
 * Marks the object's graphic dirty when a modifier is switched on or off, so its next Rebuild
 * refills the mesh; without a graphic nothing happens.
 */
#include "engine/ui/MeshModifier.h"

#include "engine/ui/Graphic.h"

namespace engine {

void BaseMeshModifier::OnEnable() { markGraphicDirty(); }
void BaseMeshModifier::OnDisable() { markGraphicDirty(); }
void BaseMeshModifier::markGraphicDirty() {
    if (auto* g = GetComponent<Graphic>()) g->SetVerticesDirty();
}

NH_REGISTER_CLASS(BaseMeshModifier, "Engine.UI.BaseMeshModifier", Behaviour);

}  // namespace engine
