/*
 * ModifyMesh measures how far the mesh reaches along the chosen axis, turns each vertex position
 * into a place on the ramp, and has BlendColor mix the ramp's colour there with the vertex's own.
 * The extent must be known before the first vertex is recoloured, hence two passes. A disabled
 * component or an empty mesh is left alone.
 */
#include "ui/Gradient.h"

#include <algorithm>
#include <vector>

engine::Color Gradient::BlendColor(engine::Color colorA, engine::Color colorB) const {
    switch (_blendMode) {
        case Blend::Add:
            return colorA + colorB;
        case Blend::Multiply:
            return colorA * colorB;
        // Override, and any value outside the enum, takes the ramp colour and drops the vertex's
        // own.
        default:
            return colorB;
    }
}

void Gradient::ModifyMesh(engine::VertexHelper& vh) {
    if (!isActiveAndEnabled() || vh.currentVertCount() == 0) return;
    std::vector<engine::UIVertex> stream;
    vh.GetUIVertexStream(stream);
    if (stream.empty()) return;
    const bool horizontal = _gradientType == DirType::Horizontal;
    if (!horizontal && _gradientType != DirType::Vertical) return;
    auto axis = [horizontal](const engine::UIVertex& v) { return horizontal ? v.position.x : v.position.y; };
    float lo = axis(stream[0]), hi = lo;
    for (const engine::UIVertex& v : stream) {
        lo = std::min(lo, axis(v));
        hi = std::max(hi, axis(v));
    }
    // All vertices on one line: every vertex samples the ramp at 0 (less the offset).
    const float scale = hi > lo ? 1.0f / (hi - lo) : 0.0f;
    engine::UIVertex v;
    for (int i = 0; i < vh.currentVertCount(); ++i) {
        vh.PopulateUIVertex(v, i);
        // With x running from 10 to 30 scale is 0.05, so a vertex at 15 samples at 0.25, or at
        // 0.15 with an offset of 0.1: a positive offset moves the ramp towards higher coordinates.
        const float t = (axis(v) - lo) * scale - _offset;
        v.color = BlendColor(v.color.toColor(), _effectGradient.Evaluate(t)).toColor32();
        vh.SetUIVertex(v, i);
    }
}

void Gradient::bindMembers(engine::ClassBinder<Gradient>& b) {
    b.field("_gradientType", &Gradient::_gradientType).doc("The ramp's direction: 0 horizontal, 1 vertical.");
    b.field("_blendMode", &Gradient::_blendMode)
        .doc("How the ramp blends with the vertex colour: 0 override, 1 add, 2 multiply.");
    b.field("_offset", &Gradient::_offset).doc("Shift of the ramp across the mesh.");
    b.field("_effectGradient", &Gradient::_effectGradient)
        .sceneData();  // a curve or ramp from scene data (its JSON text)
    b.property("GradientType", &Gradient::GradientType, &Gradient::setGradientType)
        .doc("The ramp's direction; the mesh changes at its next rebuild.");
    b.property("BlendMode", &Gradient::BlendMode, &Gradient::setBlendMode)
        .doc("How the ramp blends with the vertex colour; the mesh changes at its next rebuild.");
    b.property("Offset", &Gradient::Offset, &Gradient::setOffset)
        .doc("Shift of the ramp across the mesh; the mesh changes at its next rebuild.");
}

// The leading :: names this class rather than engine::Gradient, the ramp type it holds.
NH_REGISTER_CLASS(::Gradient, "Gradient", engine::BaseMeshModifier);
