/*
 * Lays out a canvas's tree and turns its graphics into one draw list in screen pixels. build calls
 * collect, which places the root and walks the tree from parent to child, handing down placement,
 * opacity and clipping. build then refreshes the meshes, packs the visible ones into shared arrays
 * and joins neighbours into batches. written_ describes what those arrays already hold, so the two
 * must change together.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <atomic>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Rectangles that do not meet give a zero size, not a negative one: x ranges 0 to 10 and 20 to 30
// give x0 = 20, x1 = 10 and width 0. build skips entries with such a clip.
Rect intersect(Rect a, Rect b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
}  // namespace

// A screen 1080 wide with a reference of 720 gives 1.5. A reference or screen width of zero or
// less gives 1, which keeps the divisions in layoutRoot valid.
float Canvas::scaleFactor() const {
    const int w = Engine::current().screen().width;
    return referenceWidth > 0 && w > 0 ? static_cast<float>(w) / referenceWidth : 1.0f;
}

// A disabled or inactive canvas above does not count, so a nested canvas becomes a root while the
// outer one is off.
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
    // Size times scale must cover the screen: 1080 by 1920 at scale 1.5 becomes 720 by 1280 units.
    // The width matches the reference and the height follows the screen's shape.
    rt->setSizeDelta({screen.width / s, screen.height / s});
    Transform* t = transform();
    // With the pivot in the middle, the screen's centre puts the canvas's bottom-left corner at
    // pixel (0, 0).
    t->setPosition({screen.width * 0.5f, screen.height * 0.5f, 0});
    t->setRotation({});
    t->setLocalScale({s, s, s});
}

// Adds an object's own graphics before visiting its children, which gives the back-to-front order.
// Opacity, raycast and clip state are passed by value, so what one child changes does not reach
// its siblings.
void Canvas::walk(Transform* t, const Rect* parentRect, const Affine2D& parent, float alpha, bool blocks, bool clipped,
                  Rect clip) {
    GameObject* go = t->gameObject();
    if (!go->activeInHierarchy()) return;
    RectTransform* rt = nullptr;
    RectMask2D* mask = nullptr;
    // Graphics are listed before this object's final opacity, clip and placement are known; the
    // loop below fills them in from this index. A group or mask therefore applies to graphics on
    // the same object, whatever the component order.
    const size_t firstGraphic = entries_.size();
    // One pass over the components, by role bits: a dynamic cast per
    // component and frame cost more than the rest of the walk.
    go->forEachComponent([&](Component* c) {
        const uint32_t roles = c->roles();
        if (!roles) return;
        if ((roles & ui::kRectTransformRole) && !rt) rt = static_cast<RectTransform*>(c);
        if (roles & ui::kCanvasGroupRole) {
            auto* g = static_cast<CanvasGroup*>(c);
            // Leaves just the lambda: a disabled group is passed over and the remaining components
            // are still visited.
            if (!g->isActiveAndEnabled()) return;
            // Under an inherited 0.5, a group at 0.5 gives 0.25, or 0.5 if it ignores its parents.
            alpha = g->ignoreParentGroups ? g->clampedAlpha() : alpha * g->clampedAlpha();
            blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
        } else if (roles & ui::kRectMaskRole) {
            if (auto* m = static_cast<RectMask2D*>(c); m->isActiveAndEnabled()) mask = m;
        } else if (roles & ui::kGraphicRole) {
            auto* g = static_cast<Graphic*>(c);
            if (g->isActiveAndEnabled()) entries_.push_back({g, {}, 1, true, false, {}});
        }
    });
    Rect own{};
    // layoutRoot has already sized the canvas itself, so its rectangle is read as it stands, as is
    // one whose parent has no RectTransform.
    if (rt) own = t == transform() || !parentRect ? rt->rect() : rt->applyLayout(*parentRect);
    Affine2D here;
    // The canvas takes its placement from the world transform, by mapping the origin and the two
    // unit points. Objects below compose their local transform with the parent's result.
    if (t == transform()) {
        const Vector3 o = t->TransformPoint({0, 0, 0});
        here = {o, t->TransformPoint({1, 0, 0}) - o, t->TransformPoint({0, 1, 0}) - o};
    } else {
        const Quaternion q = t->localRotation();
        const Vector3 s = t->localScale();
        const Vector3 ex = q * Vector3{s.x, 0, 0}, ey = q * Vector3{0, s.y, 0};
        here.origin = parent.apply(t->localPosition());
        // apply adds the parent's origin; taking it off again leaves a direction, as an axis must
        // be.
        here.ex = parent.apply(ex) - parent.origin;
        here.ey = parent.apply(ey) - parent.origin;
    }
    if (mask) {
        const Rect r = mask->screenRect();
        clip = clipped ? intersect(clip, r) : r;
        clipped = true;
    }
    for (size_t i = firstGraphic; i < entries_.size(); ++i) {
        CanvasEntry& e = entries_[i];
        e.toScreen = here;
        e.alpha = alpha;
        e.blocksRaycasts = blocks;
        // A maskable graphic can opt out of clipping; one without the maskable role is clipped
        // whenever a mask is in force.
        e.clipped = clipped &&
                    (!(e.graphic->roles() & ui::kMaskableRole) || static_cast<MaskableGraphic*>(e.graphic)->maskable);
        e.clipRect = clip;
    }
    for (Transform* child : t->children()) walk(child, rt ? &own : nullptr, here, alpha, blocks, clipped, clip);
}

// Returns the member list itself, which the next collect clears and refills.
const std::vector<CanvasEntry>& Canvas::collect() {
    entries_.clear();
    layoutRoot();
    walk(transform(), nullptr, {}, 1, true, false, {});
    return entries_;
}

// Appended by plain loops rather than a push per vertex: a disc of 64
// segments is hundreds of vertices and indices.
void Canvas::writeMesh(const UIMesh& mesh, const Affine2D& toScreen, Color tint, size_t vertexAt, size_t indexAt) {
    std::vector<UIVertex>& vertices = drawList_.vertices;
    std::vector<uint32_t>& indices = drawList_.indices;
    const size_t vertexCount = mesh.vertices.size(), indexCount = mesh.indices.size();
    // Grows the arrays but does not cut them, because entries further on may still rely on what
    // the last build wrote there.
    if (vertices.size() < vertexAt + vertexCount) vertices.resize(vertexAt + vertexCount);
    if (indices.size() < indexAt + indexCount) indices.resize(indexAt + indexCount);
    UIVertex* out = vertices.data() + vertexAt;
    const UIVertex* in = mesh.vertices.data();
    for (size_t i = 0; i < vertexCount; ++i) {
        out[i] = in[i];
        out[i].position = toScreen.apply(in[i].position);
    }
    if (!(tint == Color::white())) {
        // Adding 0.5 rounds to the nearest value: 255 at 0.5 becomes 128. The clamp comes before
        // the cast because a tint above 1 could exceed a byte.
        auto mul = [](uint8_t c, float f) { return static_cast<uint8_t>(std::clamp(c * f + 0.5f, 0.0f, 255.0f)); };
        for (size_t i = 0; i < vertexCount; ++i) {
            Color32& c = out[i].color;
            c = {mul(c.r, tint.r), mul(c.g, tint.g), mul(c.b, tint.b), mul(c.a, tint.a)};
        }
    }
    uint32_t* outIndex = indices.data() + indexAt;
    const uint32_t* inIndex = mesh.indices.data();
    const auto offset = static_cast<uint32_t>(vertexAt);
    // Mesh indices count from the mesh's own first vertex, so index 2 of a mesh placed at vertex
    // 100 becomes 102.
    for (size_t i = 0; i < indexCount; ++i) outIndex[i] = offset + inIndex[i];
}

const UIDrawList& Canvas::build() {
    collect();
    drawList_.batches.clear();
    lastRebuilds_ = 0;
    // The arrays keep the last list and are written over, cut to this list's
    // length at the end. An entry the last build wrote at the same place, from
    // the same mesh, placement and tint, is still there and is not written
    // again: a UI that does not move costs no copy.
    written_.resize(entries_.size());
    size_t vertexEnd = 0, indexEnd = 0;
    for (size_t n = 0; n < entries_.size(); ++n) {
        const CanvasEntry& e = entries_[n];
        Graphic* g = e.graphic;
        // Must come before the mesh and its version are read below. Hidden graphics are rebuilt
        // too, and count.
        if (g->Rebuild()) ++lastRebuilds_;
        const UIMesh& mesh = g->mesh();
        WrittenMesh& written = written_[n];
        if (g->cull || mesh.indices.empty() || e.alpha <= 0 ||
            (e.clipped && (e.clipRect.width <= 0 || e.clipRect.height <= 0))) {
            // Forgets the old record, since later entries move into the freed place; when the
            // graphic shows again it no longer matches and is written anew.
            written = {};
            continue;
        }
        // The positions are part of the comparison. If an earlier mesh grows from 4 to 8 vertices,
        // the entries after it shift and are written again. Group opacity is in the tint, so a
        // fade also rewrites the mesh.
        const WrittenMesh now{g,         g->meshVersion(), e.toScreen, g->tint() * Color{1, 1, 1, e.alpha},
                              vertexEnd, indexEnd};
        if (!(written == now)) {
            writeMesh(mesh, now.toScreen, now.tint, vertexEnd, indexEnd);
            written = now;
        }
        const size_t firstIndex = indexEnd, indexCount = mesh.indices.size();
        vertexEnd += mesh.vertices.size();
        indexEnd += indexCount;

        TexturePtr texture = g->mainTexture();
        const std::shared_ptr<Material>& material = g->material();
        UIDrawBatch* last = drawList_.batches.empty() ? nullptr : &drawList_.batches.back();
        // Compares with the last batch alone, because joining an earlier one would change the
        // drawing order: textures A, A, B, A make three batches. Clip rectangles matter only when
        // both sides are clipped.
        if (!last || last->texture != texture || last->material != material || last->clipped != e.clipped ||
            (e.clipped && !(last->clipRect == e.clipRect))) {
            drawList_.batches.push_back(
                {std::move(texture), material, e.clipped, e.clipRect, static_cast<uint32_t>(firstIndex), 0});
            last = &drawList_.batches.back();
        }
        // Drawn entries lie back to back in the index array, so a longer count is enough to take
        // in the next one.
        last->indexCount += static_cast<uint32_t>(indexCount);
    }
    // Drops what a longer previous list left behind the end.
    drawList_.vertices.resize(vertexEnd);
    drawList_.indices.resize(indexEnd);
    return drawList_;
}

namespace {
// Canvases in memory: with none, the frame's walks over every object for
// them (UI build, pointer targets, overlay) end at once.
std::atomic<int> canvasCount{0};
}  // namespace

Canvas::Canvas() {
    addRoles(ui::kCanvasRole);
    ++canvasCount;
}

Canvas::~Canvas() { --canvasCount; }

std::vector<Canvas*> Canvas::activeCanvases() {
    std::vector<Canvas*> out;
    Engine* e = Engine::currentOrNull();
    if (!e || canvasCount == 0) return out;
    for (Canvas* c : e->findObjectsWithRole<Canvas>(ui::kCanvasRole))
        if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    // The stable sort keeps canvases of equal sortingOrder in the order they were found.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void Canvas::bindMembers(ClassBinder<Canvas>& b) {
    b.field("referenceWidth", &Canvas::referenceWidth)
        .doc("The layout width in units that the canvas scales to the screen.");
    b.field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit).doc("Sprite pixels per layout unit.");
    b.field("sortingOrder", &Canvas::sortingOrder).doc("Drawing order among canvases; lower draws first.");
    b.field("pixelPerfect", &Canvas::pixelPerfect).doc("Whether UI is snapped to whole pixels.");
    b.property("scaleFactor", &Canvas::scaleFactor, nullptr).doc("Screen pixels per layout unit.");
}

NH_REGISTER_CLASS(Canvas, "Engine.UI.Canvas", Behaviour);

}  // namespace engine
