/*
 * Collects the vertices and triangle indices of a UI mesh, lets modifiers read and replace
 * vertices, and copies the result out. Vertices must be added before the triangles that name them,
 * because AddTriangle drops a triangle whose index does not exist yet.
 */
#include "engine/ui/VertexHelper.h"

namespace engine {

void VertexHelper::AddTriangle(int a, int b, int c) {
    const int n = currentVertCount();
    // A triangle naming a missing vertex would read past the buffer when drawn.
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) return;
    indices_.insert(indices_.end(), {uint32_t(a), uint32_t(b), uint32_t(c)});
}

void VertexHelper::AddUIVertexQuad(const UIVertex quad[4]) {
    const int start = currentVertCount();
    for (int i = 0; i < 4; ++i) vertices_.push_back(quad[i]);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::PopulateUIVertex(UIVertex& out, int i) const {
    out = i >= 0 && i < currentVertCount() ? vertices_[i] : UIVertex{};
}

void VertexHelper::SetUIVertex(const UIVertex& v, int i) {
    if (i >= 0 && i < currentVertCount()) vertices_[i] = v;
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& out) const {
    out.clear();
    out.reserve(indices_.size());
    // Shared corners are repeated: a quad's 4 vertices and 6 indices give 6 vertices.
    for (uint32_t i : indices_) out.push_back(vertices_[i]);
}

void VertexHelper::FillMesh(UIMesh& mesh) const {
    // Copies, so the helper keeps its contents.
    mesh.vertices = vertices_;
    mesh.indices = indices_;
}

}  // namespace engine
