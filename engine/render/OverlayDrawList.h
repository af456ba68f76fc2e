// The screen-space overlay: draws in screen pixels (origin bottom-left, y
// up) made after every camera and before snapshots, in submission order,
// each with an optional clip rectangle. The UI canvas fills it every frame,
// either directly or from a registered source called just before drawing.
// CPU data only; the renderer draws and then clears it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

// Pixel rectangle, origin bottom-left.
struct ClipRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const ClipRect&, const ClipRect&) = default;
};

struct OverlayDraw {
    MaterialPtr material;  // none: the default UI material
    TextureRef texture;    // bound as _MainTex; none: the material's, else white
    uint32_t firstVertex = 0, vertexCount = 0;
    uint32_t firstIndex = 0, indexCount = 0;
    std::optional<ClipRect> clip;
};

class OverlayDrawList {
public:
    // Triangles index into vertices (0-based within this call).
    void Add(std::span<const Vertex> vertices, std::span<const uint32_t> triangles, MaterialPtr material = {},
             TextureRef texture = {}, std::optional<ClipRect> clip = {});
    void Add(const Mesh& mesh, MaterialPtr material = {}, TextureRef texture = {}, std::optional<ClipRect> clip = {}) {
        Add(mesh.vertices, mesh.indices, std::move(material), std::move(texture), clip);
    }
    void Clear();
    bool empty() const { return draws_.empty(); }

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<OverlayDraw>& draws() const { return draws_; }

    // Sources fill the list right before it is drawn, in order of (order, registration).
    using Source = std::function<void(OverlayDrawList&)>;
    int addSource(Source source, int order = 0);
    void removeSource(int id);
    void runSources();

private:
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<OverlayDraw> draws_;
    struct Registered {
        int id;
        int order;
        Source fn;
    };
    std::vector<Registered> sources_;
    int nextId_ = 1;
};

}  // namespace engine
