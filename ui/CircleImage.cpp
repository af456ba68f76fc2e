/*
 * Builds a disc or ring mesh from points on circles around the local origin and tests hits against
 * those same points. checkChanges compares the fields with the values recorded at the last build
 * and requests a new mesh when one differs. OnPopulateMesh turns the fill fraction into a step
 * count, then derives directions, triangles and the point rings, of which the first two are
 * cached. The rings stay in members because the hit test reads them later, so hits follow the last
 * mesh built.
 */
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
    // A negative width would put the upper bound below the lower one, which std::clamp does not
    // allow.
    thickness = std::clamp(thickness, 0.0f, std::max(half, 0.0f));
}

void CircleImage::checkChanges() {
    if (fillPercent != builtFill_ || fill != builtFillMode_ || thickness != builtThickness_ ||
        segements != builtSegments_)
        SetVerticesDirty();
}

void CircleImage::OnPopulateMesh(VertexHelper& vh) {
    // Recorded before the early returns, so that a shape refused for its segment count is not
    // requested anew on each check.
    builtFill_ = fillPercent;
    builtFillMode_ = fill;
    builtThickness_ = thickness;
    builtSegments_ = segements;
    vh.Clear();
    innerVertices.clear();
    outterVertices.clear();
    const RectTransform* rt = rectTransform();
    const Rect rect = rt->rect();
    const float w = rect.width, h = rect.height, px = rt->pivot().x;
    const SpritePtr s = overrideSprite();
    const Vector4 uv = s ? s->outerUV() : Vector4{};
    const Vector2 uvCentre{(uv.x + uv.z) / 2, (uv.y + uv.w) / 2};
    const Vector2 uvScale{w != 0 ? (uv.z - uv.x) / w : 0, h != 0 ? (uv.w - uv.y) / h : 0};
    const Color32 c = color_.toColor32();
    auto vertex = [&](UIVertex& v, Vector3 p) {
        v = {p, c, {uvCentre.x + p.x * uvScale.x, uvCentre.y + p.y * uvScale.y}};
    };
    // Hostile scene data (no or negative segments, or more than a mesh can
    // hold) draws nothing rather than dividing by zero or exhausting memory.
    if (segements <= 0) return;
    // Half a turn of 20 segments is 10 steps; a fraction of a step is dropped below, and a fill
    // above 1 may run on to four turns.
    const double turns = static_cast<double>(fillPercent) * segements;
    if (!std::isfinite(turns)) return;
    const double steps = std::clamp(turns, 0.0, double(segements) * 4);
    if (steps > kMaxSteps) return;
    const int n = static_cast<int>(steps);
    const float step = 2 * std::numbers::pi_v<float> / static_cast<float>(segements);
    // A width of 100 with pivot 0.5 gives an outer radius of 46 and, at thickness 5, an inner one
    // of 45.
    const float outer = w * px - 4;
    // The directions depend on the segment count alone, so a rebuild for a
    // new size, colour or fill reuses them.
    if (directionStep_ != step) {
        directionStep_ = step;
        directions_.clear();
    }
    for (int k = static_cast<int>(directions_.size()); k < n; ++k)
        directions_.push_back({std::cos(k * step), std::sin(k * step)});
    auto ring = [this, n](std::vector<Vector3>& out, float r) {
        out.resize(size_t(n));
        for (int k = 0; k < n; ++k) out[k] = {r * directions_[k].x, r * directions_[k].y, 0};
    };
    const bool closed = fillPercent == 1.0f && n > 0;
    updateTriangles(n, closed);
    ring(outterVertices, outer);
    if (fill) {
        UIVertex* v = vh.appendVertices(size_t(n) + 1);
        vertex(v[0], {0, 0, 0});
        for (int k = 0; k < n; ++k) vertex(v[k + 1], outterVertices[k]);
    } else {
        ring(innerVertices, w * px - thickness);
        // Inner points take even indices and outer points odd ones, the layout updateTriangles
        // counts on.
        UIVertex* v = vh.appendVertices(2 * size_t(n));
        for (int k = 0; k < n; ++k) {
            vertex(v[2 * k], innerVertices[k]);
            vertex(v[2 * k + 1], outterVertices[k]);
        }
    }
    vh.AddTriangles(triangles_);
}

// The triangles depend on the step count, the mode and whether the turn
// closes, not on the size or colour: kept until one of those changes.
void CircleImage::updateTriangles(int n, bool closed) {
    if (n == trianglesSteps_ && fill == trianglesFill_ && closed == trianglesClosed_) return;
    trianglesSteps_ = n;
    trianglesFill_ = fill;
    trianglesClosed_ = closed;
    triangles_.clear();
    auto add = [this](int a, int b, int c) {
        triangles_.insert(triangles_.end(), {uint32_t(a), uint32_t(b), uint32_t(c)});
    };
    if (fill) {
        // Vertex 0 is the centre: with n 3 this gives (1,0,2) and (2,0,3), and a closed turn adds
        // (3,0,1).
        for (int i = 1; i <= n - 1; ++i) add(i, 0, i + 1);
        if (closed) add(n, 0, 1);
    } else {
        for (int k = 0; k <= n - 2; ++k) {
            const int a = 2 * k;
            add(a + 1, a, a + 3);
            add(a, a + 2, a + 3);
        }
        if (closed) {
            add(2 * n - 1, 2 * n - 2, 1);
            add(2 * n - 2, 0, 1);
        }
    }
}

int CircleImage::crossings(Vector2 p, const std::vector<Vector3>& polygon) {
    int count = 0;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector3 a = polygon[i], b = polygon[(i + 1) % n];
        // Half-open in y, so a corner the outline passes on its way up or down counts for one edge
        // only, and a level edge is skipped before it could divide by zero.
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
    // In a full ring's hole both outlines are crossed once, giving 2 and a miss; in the band only
    // the outer is, giving 1. A disc has no inner points, so its outer outline decides alone.
    const int count = crossings(p, innerVertices) + crossings(p, outterVertices);
    return count % 2 == 1;
}

void CircleImage::bindMembers(ClassBinder<CircleImage>& b) {
    b.field("fillPercent", &CircleImage::fillPercent).doc("Fraction of the full turn that is drawn.");
    b.field("fill", &CircleImage::fill).doc("True: a filled disc; false: a ring.");
    b.field("thickness", &CircleImage::thickness)
        .doc("The ring width parameter, kept within [0, half the rectangle width].");
    b.field("segements", &CircleImage::segements).doc("Number of segments of a full turn.");
}

NH_REGISTER_CLASS(CircleImage, "CircleImage", BaseImage);
