/*
 * Feeds a mesh into the shared draw lists: drawInfo decides whether there is something to draw and
 * with what, then appendGeometry adds the vertices in world space. appendGeometry uses mesh
 * unchecked, so drawInfo must have returned true first.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Transform.h"
#include "engine/reflect/ClassDB.h"

namespace engine {

bool MeshRenderer::drawInfo(const Material*& material, TextureRef& texture) const {
    if (!mesh || mesh->isDestroyed() || mesh->indices.empty()) return false;
    // The renderer's own copy wins once it exists; until then the shared material is drawn.
    const Material* m = own_ ? own_.get() : shared_.get();
    if (!m || m->isDestroyed() || !m->shader()) return false;
    material = m;
    texture = m->mainTexture();
    return true;
}

void MeshRenderer::appendGeometry(std::vector<Vertex>& verts, std::vector<uint32_t>& indices) const {
    const Transform* t = transform();
    const Vector3 o = t->position();
    // The three unit axes are transformed once, and each vertex is then a weighted sum of them
    // plus the origin. That matches a full TransformPoint because the transform is affine.
    const Vector3 ax = t->TransformPoint({1, 0, 0}) - o;
    const Vector3 ay = t->TransformPoint({0, 1, 0}) - o;
    const Vector3 az = t->TransformPoint({0, 0, 1}) - o;
    const auto base = static_cast<uint32_t>(verts.size());
    const auto n = static_cast<uint32_t>(mesh->vertices.size());
    for (const Vertex& v : mesh->vertices)
        verts.push_back({o + ax * v.position.x + ay * v.position.y + az * v.position.z, v.color, v.uv0});
    // Whole triangles within the mesh only: a bad index drops its triangle.
    const size_t whole = mesh->indices.size() / 3 * 3;
    for (size_t i = 0; i < whole; i += 3) {
        const uint32_t a = mesh->indices[i], b = mesh->indices[i + 1], c = mesh->indices[i + 2];
        if (a >= n || b >= n || c >= n) continue;
        indices.insert(indices.end(), {base + a, base + b, base + c});
    }
}

void MeshRenderer::bindMembers(ClassBinder<MeshRenderer>&) {}

NH_REGISTER_CLASS(MeshRenderer, "Engine.MeshRenderer", Behaviour);

}  // namespace engine
