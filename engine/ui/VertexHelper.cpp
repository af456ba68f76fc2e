/*
 * Builds and edits vertex and index buffers for UI meshes. The methods that add triangles refuse
 * indices without a vertex, and the stream expansion relies on that when it looks vertices up
 * unchecked.
 */
#include "engine/ui/VertexHelper.h"

namespace engine {

void VertexHelper::AddTriangles(const std::vector<uint32_t>& triples) {
    // An incomplete last triple is dropped: 8 indices are used as 6.
    const size_t whole = triples.size() - triples.size() % 3;
    const auto n = static_cast<uint32_t>(vertices_.size());
    uint32_t missing = 0;
    for (size_t i = 0; i < whole; ++i) missing |= uint32_t(triples[i] >= n);  // no early exit: vectorised
    if (!missing) {
        indices_.insert(indices_.end(), triples.begin(), triples.begin() + static_cast<std::ptrdiff_t>(whole));
        return;
    }
    // At least one index is out of range, so triangles are checked singly and just the bad ones
    // are left out.
    for (size_t i = 0; i < whole; i += 3) AddTriangle(int(triples[i]), int(triples[i + 1]), int(triples[i + 2]));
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
    for (uint32_t i : indices_) out.push_back(vertices_[i]);
}

void VertexHelper::FillMesh(UIMesh& mesh) const {
    mesh.vertices = vertices_;
    mesh.indices = indices_;
}

void VertexHelper::moveInto(UIMesh& mesh) {
    // The swap trades buffers, so Clear then empties the mesh's former ones while their capacity
    // stays with the helper.
    mesh.vertices.swap(vertices_);
    mesh.indices.swap(indices_);
    Clear();
}

}  // namespace engine
