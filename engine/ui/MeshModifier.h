// Mesh modifiers change a graphic's mesh after the graphic filled it. They
// run in component order, only while active and enabled; enabling or
// disabling one asks the graphic for a rebuild. A modifier derives from
// BaseMeshModifier, whose role bit the graphic looks for.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UIRoles.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class IMeshModifier {
public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(VertexHelper& vh) = 0;
};

// Modifiers derive from this: the graphic finds them by their role bit.
class BaseMeshModifier : public Behaviour, public IMeshModifier {
public:
    BaseMeshModifier() { addRoles(ui::kMeshModifierRole); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void markGraphicDirty();
};

}  // namespace engine
