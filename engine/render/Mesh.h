// Vertex format and mesh asset shared by every drawer: sprites, meshes,
// particles, and the UI canvas's overlay draws. Positions are in the space
// of whoever submits them (world units for scene renderers, screen pixels
// for the overlay). Holds CPU data only; the renderer uploads what it draws.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine {

// 24 bytes: position, colour packed r-first (Color32::packed), first uv set.
struct Vertex {
    Vector3 position;
    uint32_t color = 0xffffffffu;
    Vector2 uv0;
};
static_assert(sizeof(Vertex) == 24);

class Mesh : public Asset {
public:
    const char* assetType() const override { return "Mesh"; }

    std::vector<Vertex> vertices;
    // Triangle list, three indices a triangle.
    std::vector<uint32_t> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    void AddQuad(Vector3 bl, Vector3 tr, Color32 color, Vector2 uvMin = {0, 0}, Vector2 uvMax = {1, 1});
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace engine
