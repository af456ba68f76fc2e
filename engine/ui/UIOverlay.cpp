/*
 * Copies the draw batches of the active canvases into the renderer's overlay. The renderer calls
 * submit as a registered source; submit cuts each batch's vertex range out of its canvas's list,
 * rebases the indices and adds the batch with its material, texture and clip rectangle.
 */
#include "engine/ui/UIOverlay.h"

#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

namespace {
static_assert(sizeof(UIVertex) == sizeof(Vertex), "UI vertices map one to one onto render vertices");

void submit(OverlayDrawList& overlay) {
    // Static, like indices below, to keep the capacity between calls; submit must therefore not
    // run on two threads at once.
    static std::vector<Vertex> vertices;
    for (Canvas* canvas : Canvas::activeCanvases()) {
        const UIDrawList& list = canvas->drawList();
        for (const UIDrawBatch& b : list.batches) {
            // Batches index into the canvas's whole vertex array; the overlay wants each call self-contained.
            uint32_t lo = UINT32_MAX, hi = 0;
            for (uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; ++i) {
                lo = std::min(lo, list.indices[i]);
                hi = std::max(hi, list.indices[i]);
            }
            // Without indices lo is still UINT32_MAX and there is no range to copy.
            if (b.indexCount == 0) continue;
            vertices.clear();
            // Indices 40, 42, 41 give lo = 40 and hi = 42: three vertices are copied and the
            // indices become 0, 2, 1.
            for (uint32_t v = lo; v <= hi; ++v) {
                const UIVertex& u = list.vertices[v];
                vertices.push_back({u.position, u.color.packed(), u.uv0});
            }
            static std::vector<uint32_t> indices;
            indices.clear();
            for (uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; ++i)
                indices.push_back(list.indices[i] - lo);
            std::optional<ClipRect> clip;
            if (b.clipped) {
                // Rounded outwards so that partly covered pixels stay visible: 10.4 to 20.2
                // becomes 10 to 21, a width of 11.
                const int x0 = static_cast<int>(std::floor(b.clipRect.xMin())),
                          y0 = static_cast<int>(std::floor(b.clipRect.yMin()));
                const int x1 = static_cast<int>(std::ceil(b.clipRect.xMax())),
                          y1 = static_cast<int>(std::ceil(b.clipRect.yMax()));
                clip = ClipRect{x0, y0, x1 - x0, y1 - y0};
            }
            overlay.Add(vertices, indices, b.material, TextureRef(b.texture), clip);
        }
    }
}
}  // namespace

void installOverlaySource() {
    // The static's initialiser registers the source on the first call; later calls do nothing.
    static const int id = Renderer::instance().overlay().addSource(submit, 100);
    (void)id;
}

}  // namespace engine::ui
