#include "engine/ui/Canvas.h"

#include <algorithm>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
Rect intersect(Rect a, Rect b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
}  // namespace

float Canvas::scaleFactor() const {
    const int w = Engine::current().screen().width;
    return referenceWidth > 0 && w > 0 ? static_cast<float>(w) / referenceWidth : 1.0f;
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->isActiveAndEnabled()) return false;
    return true;
}

void Canvas::Awake() { layoutRoot(); }

void Canvas::layoutRoot() {
    if (!isRootCanvas()) return;
    const ScreenState& screen = Engine::current().screen();
    const float s = scaleFactor();
    RectTransform* rt = rectTransformOf(gameObject());
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0.5f, 0.5f});
    rt->setSizeDelta({screen.width / s, screen.height / s});
    Transform* t = transform();
    t->setPosition({screen.width * 0.5f, screen.height * 0.5f, 0});
    t->setRotation({});
    t->setLocalScale({s, s, s});
}

const std::vector<CanvasEntry>& Canvas::collect() {
    entries_.clear();
    layoutRoot();
    std::function<void(Transform*, float, bool, bool, Rect)> walk = [&](Transform* t, float alpha, bool blocks,
                                                                        bool clipped, Rect clip) {
        GameObject* go = t->gameObject();
        if (!go->activeInHierarchy()) return;
        if (t != transform())
            if (auto* rt = go->GetComponent<RectTransform>()) rt->applyLayout();
        for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) {
            if (!g->isActiveAndEnabled()) continue;
            alpha = g->ignoreParentGroups ? g->clampedAlpha() : alpha * g->clampedAlpha();
            blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
        }
        if (auto* mask = go->GetComponent<RectMask2D>(); mask && mask->isActiveAndEnabled()) {
            const Rect r = mask->screenRect();
            clip = clipped ? intersect(clip, r) : r;
            clipped = true;
        }
        for (Graphic* g : go->GetComponents<Graphic>()) {
            if (!g->isActiveAndEnabled()) continue;
            auto* mg = dynamic_cast<MaskableGraphic*>(g);
            const bool clips = clipped && (!mg || mg->maskable);
            entries_.push_back({g, alpha, blocks, clips, clip});
        }
        for (Transform* child : t->children()) walk(child, alpha, blocks, clipped, clip);
    };
    walk(transform(), 1, true, false, {});
    return entries_;
}

const UIDrawList& Canvas::build() {
    collect();
    drawList_.clear();
    lastRebuilds_ = 0;
    for (const CanvasEntry& e : entries_) {
        Graphic* g = e.graphic;
        if (g->Rebuild()) ++lastRebuilds_;
        const UIMesh& mesh = g->mesh();
        if (mesh.indices.empty() || e.alpha <= 0) continue;
        if (e.clipped && (e.clipRect.width <= 0 || e.clipRect.height <= 0)) continue;
        // One affine map per graphic instead of a transform walk per vertex.
        const Transform* t = g->transform();
        const Vector3 o = t->TransformPoint({0, 0, 0});
        const Vector3 ex = t->TransformPoint({1, 0, 0}) - o;
        const Vector3 ey = t->TransformPoint({0, 1, 0}) - o;
        const uint32_t base = static_cast<uint32_t>(drawList_.vertices.size());
        const Color tint = g->tint() * Color{1, 1, 1, e.alpha};
        const bool tinted = !(tint == Color::white());
        auto mul = [](uint8_t c, float f) { return static_cast<uint8_t>(std::clamp(c * f + 0.5f, 0.0f, 255.0f)); };
        for (UIVertex v : mesh.vertices) {
            const Vector3 p = v.position;
            v.position = {o.x + ex.x * p.x + ey.x * p.y, o.y + ex.y * p.x + ey.y * p.y, 0};
            if (tinted)
                v.color = {mul(v.color.r, tint.r), mul(v.color.g, tint.g), mul(v.color.b, tint.b), mul(v.color.a, tint.a)};
            drawList_.vertices.push_back(v);
        }
        TexturePtr texture = g->mainTexture();
        std::shared_ptr<Material> material = g->material();
        UIDrawBatch* last = drawList_.batches.empty() ? nullptr : &drawList_.batches.back();
        if (!last || last->texture != texture || last->material != material || last->clipped != e.clipped ||
            (e.clipped && !(last->clipRect == e.clipRect))) {
            drawList_.batches.push_back({texture, material, e.clipped, e.clipRect,
                                         static_cast<uint32_t>(drawList_.indices.size()), 0});
            last = &drawList_.batches.back();
        }
        for (uint32_t i : mesh.indices) drawList_.indices.push_back(base + i);
        last->indexCount += static_cast<uint32_t>(mesh.indices.size());
    }
    return drawList_;
}

std::vector<Canvas*> Canvas::activeCanvases() {
    std::vector<Canvas*> out;
    Engine* e = Engine::currentOrNull();
    if (!e) return out;
    for (Canvas* c : e->findObjectsOfType<Canvas>())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void Canvas::bindMembers(ClassBinder<Canvas>& b) {
    b.field("referenceWidth", &Canvas::referenceWidth);
    b.field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit);
    b.field("sortingOrder", &Canvas::sortingOrder);
    b.field("pixelPerfect", &Canvas::pixelPerfect);
    b.property("scaleFactor", &Canvas::scaleFactor, nullptr);
}

NH_REGISTER_CLASS(Canvas, "Engine.UI.Canvas", Behaviour);

}  // namespace engine
