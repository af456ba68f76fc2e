#include "ui/CircleImage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/ui/RectTransform.h"

using namespace engine;

void CircleImage::Awake() {
    BaseImage::Awake();
    innerVertices.clear();
    outterVertices.clear();
}

void CircleImage::Update() {
    const float half = rectTransform()->rect().width * 0.5f;
    thickness = std::clamp(thickness, 0.0f, std::max(half, 0.0f));
}

void CircleImage::checkChanges() {
    if (fillPercent != builtFill_ || fill != builtFillMode_ || thickness != builtThickness_ ||
        segements != builtSegments_)
        SetVerticesDirty();
}

void CircleImage::OnPopulateMesh(VertexHelper& vh) {
    builtFill_ = fillPercent;
    builtFillMode_ = fill;
    builtThickness_ = thickness;
    builtSegments_ = segements;
    vh.Clear();
    innerVertices.clear();
    outterVertices.clear();
    const Rect rect = rectTransform()->rect();
    const float w = rect.width, h = rect.height, px = rectTransform()->pivot().x;
    const SpritePtr s = overrideSprite();
    const Vector4 uv = s ? s->outerUV() : Vector4{};
    const Vector2 uvCentre{(uv.x + uv.z) / 2, (uv.y + uv.w) / 2};
    const Vector2 uvScale{w != 0 ? (uv.z - uv.x) / w : 0, h != 0 ? (uv.w - uv.y) / h : 0};
    const Color32 c = color_.toColor32();
    auto vertex = [&](Vector3 p) { vh.AddVert(p, c, {uvCentre.x + p.x * uvScale.x, uvCentre.y + p.y * uvScale.y}); };
    // Hostile scene data (no or negative segments) draws nothing rather than dividing by zero.
    if (segements <= 0) return;
    const float step = 2 * std::numbers::pi_v<float> / static_cast<float>(segements);
    const double turns = static_cast<double>(fillPercent) * segements;
    const int n = std::isfinite(turns) ? static_cast<int>(std::clamp(turns, 0.0, double(segements) * 4)) : 0;
    const float outer = w * px - 4;
    auto point = [step](float r, int k) { return Vector3{r * std::cos(k * step), r * std::sin(k * step), 0}; };
    if (fill) {
        vertex({0, 0, 0});
        for (int k = 0; k < n; ++k) {
            const Vector3 p = point(outer, k);
            vertex(p);
            outterVertices.push_back(p);
        }
        for (int i = 1; i <= n - 1; ++i) vh.AddTriangle(i, 0, i + 1);
        if (fillPercent == 1.0f && n > 0) vh.AddTriangle(n, 0, 1);
    } else {
        const float inner = w * px - thickness;
        for (int k = 0; k < n; ++k) {
            const Vector3 pi = point(inner, k), po = point(outer, k);
            vertex(pi);
            innerVertices.push_back(pi);
            vertex(po);
            outterVertices.push_back(po);
        }
        for (int k = 0; k <= n - 2; ++k) {
            const int a = 2 * k;
            vh.AddTriangle(a + 1, a, a + 3);
            vh.AddTriangle(a, a + 2, a + 3);
        }
        if (fillPercent == 1.0f && n > 0) {
            vh.AddTriangle(2 * n - 1, 2 * n - 2, 1);
            vh.AddTriangle(2 * n - 2, 0, 1);
        }
    }
}

int CircleImage::crossings(Vector2 p, const std::vector<Vector3>& polygon) {
    int count = 0;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector3 a = polygon[i], b = polygon[(i + 1) % n];
        if (((a.y <= p.y && p.y < b.y) || (p.y < a.y && b.y <= p.y)) &&
            p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y))
            ++count;
    }
    return count;
}

bool CircleImage::IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) {
    if (!overrideSprite()) return true;
    Vector2 p;
    RectTransform::ScreenPointToLocalPointInRectangle(rectTransform(), screenPoint, eventCamera, p);
    const int count = crossings(p, innerVertices) + crossings(p, outterVertices);
    return count % 2 == 1;
}

void CircleImage::bindMembers(ClassBinder<CircleImage>& b) {
    b.field("fillPercent", &CircleImage::fillPercent).doc("Fraction of the full turn that is drawn.");
    b.field("fill", &CircleImage::fill).doc("True: a filled disc; false: a ring.");
    b.field("thickness", &CircleImage::thickness).doc("The ring width parameter, kept within [0, half the rectangle width].");
    b.field("segements", &CircleImage::segements).doc("Number of segments of a full turn.");
}

NH_REGISTER_CLASS(CircleImage, "CircleImage", BaseImage);
