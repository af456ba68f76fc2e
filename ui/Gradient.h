// A mesh modifier that recolours every vertex of the graphic on its object
// from a colour ramp laid across the mesh (horizontally or vertically),
// blended with the vertex's own colour.
#pragma once

#include "engine/anim/Gradient.h"
#include "engine/ui/MeshModifier.h"

class Gradient : public engine::BaseMeshModifier {
public:
    enum class DirType { Horizontal = 0, Vertical = 1 };
    enum class Blend { Override = 0, Add = 1, Multiply = 2 };

    DirType _gradientType = DirType::Horizontal;
    Blend _blendMode = Blend::Multiply;
    float _offset = 0;
    engine::Gradient _effectGradient;  // black at 0, white at 1

    // Setters only store: the mesh changes at the graphic's next rebuild.
    DirType GradientType() const { return _gradientType; }
    void setGradientType(DirType v) { _gradientType = v; }
    Blend BlendMode() const { return _blendMode; }
    void setBlendMode(Blend v) { _blendMode = v; }
    float Offset() const { return _offset; }
    void setOffset(float v) { _offset = v; }
    const engine::Gradient& EffectGradient() const { return _effectGradient; }
    void setEffectGradient(engine::Gradient g) { _effectGradient = std::move(g); }

    void ModifyMesh(engine::VertexHelper& vh) override;
    static void bindMembers(engine::ClassBinder<Gradient>& b);

private:
    engine::Color BlendColor(engine::Color colorA, engine::Color colorB) const;
};
