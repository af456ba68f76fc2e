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
    friend bool operator==(const UIVertex&, const UIVertex&) = default;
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
    // Adds count default vertices and returns the first, to be filled in place
    // (valid until the next vertex is added): a fill of many vertices without
    // a push for each.
    UIVertex* appendVertices(size_t count) {
        const size_t at = vertices_.size();
        vertices_.resize(at + count);
        return vertices_.data() + at;
    }
    void AddTriangle(int a, int b, int c) {
        const auto n = static_cast<uint32_t>(vertices_.size());
        // A triangle naming a missing vertex would read past the buffer when
        // drawn; a negative index reads as a huge one here.
        if (uint32_t(a) >= n || uint32_t(b) >= n || uint32_t(c) >= n) return;
        indices_.push_back(uint32_t(a));
        indices_.push_back(uint32_t(b));
        indices_.push_back(uint32_t(c));
    }
    // Triangles given as index triples, each checked as by AddTriangle; a
    // list of valid ones (the usual case) is appended in one go.
    void AddTriangles(const std::vector<uint32_t>& triples);
    // Four vertices and the two triangles (0, 1, 2), (2, 3, 0) of a quad.
    void AddUIVertexQuad(const UIVertex quad[4]);
    // Vertex i; out of range reads a default vertex (and writes do nothing).
    void PopulateUIVertex(UIVertex& out, int i) const;
    void SetUIVertex(const UIVertex& v, int i);
    // The triangle list expanded into its vertices (3 per triangle).
    void GetUIVertexStream(std::vector<UIVertex>& out) const;
    void FillMesh(UIMesh& mesh) const;
    // FillMesh without the copy: the mesh takes the buffers and the helper
    // keeps the mesh's old ones, empty, for the next fill to reuse.
    void moveInto(UIMesh& mesh);

private:
    std::vector<UIVertex> vertices_;
    std::vector<uint32_t> indices_;
};

}  // namespace engine
