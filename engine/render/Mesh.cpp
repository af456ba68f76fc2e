/*
 * Appends a rectangle as four vertices and two triangles, starting the indices at the old vertex
 * count: with 4 vertices present they are 4, 5, 6, 4, 6, 7. The quad is flat at bl.z.
 */
#include "engine/render/Mesh.h"

namespace engine {

void Mesh::AddQuad(Vector3 bl, Vector3 tr, Color32 color, Vector2 uvMin, Vector2 uvMax) {
    const auto base = static_cast<uint32_t>(vertices.size());
    const uint32_t c = color.packed();
    vertices.push_back({{bl.x, bl.y, bl.z}, c, {uvMin.x, uvMin.y}});
    vertices.push_back({{tr.x, bl.y, bl.z}, c, {uvMax.x, uvMin.y}});
    vertices.push_back({{tr.x, tr.y, bl.z}, c, {uvMax.x, uvMax.y}});
    vertices.push_back({{bl.x, tr.y, bl.z}, c, {uvMin.x, uvMax.y}});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
}

}  // namespace engine
