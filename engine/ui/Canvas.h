// A screen-space overlay canvas: drawn after the cameras, in pixels with the
// origin at the bottom-left. Its scaler matches the reference width (720) to
// the screen width; reference pixels per unit is 100. Each frame the canvas
// lays out its rectangles, rebuilds the graphics marked dirty and collects
// one draw list in hierarchy order (later siblings on top), batched by
// texture, material and clip rectangle. The overlay's event camera is none:
// screen pixels are its world units.
#pragma once

#include <memory>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/core/Component.h"
#include "engine/math/Rect.h"
#include "engine/ui/UIRoles.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class Camera;
class Graphic;
class Transform;
class Material;

struct UIDrawBatch {
    TexturePtr texture;
    std::shared_ptr<Material> material;
    bool clipped = false;
    Rect clipRect;  // screen pixels
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

// Vertices in screen pixels, ready for the overlay.
struct UIDrawList {
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UIDrawBatch> batches;
    void clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
    }
};

// A graphic as the canvas walk found it this frame.
// Local (x, y) to screen pixels: origin + x * ex + y * ey.
struct Affine2D {
    Vector3 origin, ex{1, 0, 0}, ey{0, 1, 0};
    Vector3 apply(Vector3 p) const {
        return {origin.x + ex.x * p.x + ey.x * p.y, origin.y + ex.y * p.x + ey.y * p.y, 0};
    }
    friend bool operator==(const Affine2D&, const Affine2D&) = default;
};

struct CanvasEntry {
    Graphic* graphic = nullptr;
    Affine2D toScreen;
    float alpha = 1;  // group opacity
    bool blocksRaycasts = true;
    bool clipped = false;
    Rect clipRect;
};

class Canvas : public Behaviour {
public:
    Canvas();
    ~Canvas() override;
    float referenceWidth = 720;
    float referencePixelsPerUnit = 100;
    int sortingOrder = 0;
    bool pixelPerfect = false;

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    const Camera* eventCamera() const { return nullptr; }
    bool isRootCanvas() const;

    // Lays out the tree and lists its graphics (active and enabled) in draw order.
    const std::vector<CanvasEntry>& collect();
    // collect(), rebuilds the dirty graphics and builds the draw list.
    const UIDrawList& build();
    const UIDrawList& drawList() const { return drawList_; }
    const std::vector<CanvasEntry>& entries() const { return entries_; }
    // Graphics rebuilt by the last build().
    int lastRebuildCount() const { return lastRebuilds_; }

    // Root canvases that are active and enabled, by sorting order then creation.
    static std::vector<Canvas*> activeCanvases();

    static void bindMembers(ClassBinder<Canvas>& b);

protected:
    void Awake() override;

private:
    void layoutRoot();
    void walk(Transform* t, const Rect* parentRect, const Affine2D& parent, float alpha, bool blocks, bool clipped,
              Rect clip);
    // What an entry of the last build put into the draw list, and where.
    struct WrittenMesh {
        const Graphic* graphic = nullptr;
        uint64_t meshVersion = 0;
        Affine2D toScreen;
        Color tint;
        size_t vertexAt = 0, indexAt = 0;
        friend bool operator==(const WrittenMesh&, const WrittenMesh&) = default;
    };
    void writeMesh(const UIMesh& mesh, const Affine2D& toScreen, Color tint, size_t vertexAt, size_t indexAt);
    std::vector<CanvasEntry> entries_;
    std::vector<WrittenMesh> written_;  // by entry index
    UIDrawList drawList_;
    int lastRebuilds_ = 0;
};

}  // namespace engine
