// Mesh building for UI graphics: vertices (position, 32-bit colour, uv0)
// and triangles, filled by a graphic and then changed by mesh modifiers.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine {

struct UIVertex {
    Vector3 position;
    Color32 color{255, 255, 255, 255};
    Vector2 uv0;
};

struct UIMesh {
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
};

class VertexHelper {
public:
    void Clear() {
        vertices_.clear();
        indices_.clear();
    }
    int currentVertCount() const { return static_cast<int>(vertices_.size()); }
    int currentIndexCount() const { return static_cast<int>(indices_.size()); }
    void AddVert(Vector3 position, Color32 color, Vector2 uv0) { vertices_.push_back({position, color, uv0}); }
    void AddVert(const UIVertex& v) { vertices_.push_back(v); }
    void AddTriangle(int a, int b, int c);
    // Four vertices and the two triangles (0, 1, 2), (2, 3, 0) of a quad.
    void AddUIVertexQuad(const UIVertex quad[4]);
    // Vertex i; out of range reads a default vertex (and writes do nothing).
    void PopulateUIVertex(UIVertex& out, int i) const;
    void SetUIVertex(const UIVertex& v, int i);
    // The triangle list expanded into its vertices (3 per triangle).
    void GetUIVertexStream(std::vector<UIVertex>& out) const;
    void FillMesh(UIMesh& mesh) const;

private:
    std::vector<UIVertex> vertices_;
    std::vector<uint32_t> indices_;
};

}  // namespace engine
