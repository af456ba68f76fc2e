// Mesh modifiers change a graphic's mesh after the graphic filled it. They
// run in component order, only while active and enabled; enabling or
// disabling one asks the graphic for a rebuild.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class IMeshModifier {
public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(VertexHelper& vh) = 0;
};

class BaseMeshModifier : public Behaviour, public IMeshModifier {
protected:
    void OnEnable() override;
    void OnDisable() override;
    void markGraphicDirty();
};

}  // namespace engine
