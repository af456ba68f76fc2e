/*
 * Gathers the overlay's vertices, indices and draws into flat arrays that can be uploaded in one
 * go. Sources registered with addSource call back into Add through runSources, and each accepted
 * Add becomes one draw that covers a range of the arrays. Clear empties the geometry and draws but
 * keeps the sources.
 */
#include "engine/render/OverlayDrawList.h"

#include <algorithm>

namespace engine {

void OverlayDrawList::Add(std::span<const Vertex> vertices, std::span<const uint32_t> triangles, MaterialPtr material,
                          TextureRef texture, std::optional<ClipRect> clip) {
    if (vertices.empty() || triangles.size() < 3) return;
    // Taken before the insert, to shift the caller's 0-based indices: with 8 vertices already
    // stored, index 2 becomes 10.
    const auto base = static_cast<uint32_t>(vertices_.size());
    OverlayDraw d;
    d.material = std::move(material);
    d.texture = std::move(texture);
    d.firstVertex = base;
    d.vertexCount = static_cast<uint32_t>(vertices.size());
    d.firstIndex = static_cast<uint32_t>(indices_.size());
    d.clip = clip;
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    // Whole triangles only; an index past the vertices is dropped with its triangle.
    const size_t whole = triangles.size() / 3 * 3;
    for (size_t t = 0; t < whole; t += 3) {
        if (triangles[t] >= d.vertexCount || triangles[t + 1] >= d.vertexCount || triangles[t + 2] >= d.vertexCount)
            continue;
        for (size_t k = 0; k < 3; ++k) indices_.push_back(base + triangles[t + k]);
    }
    d.indexCount = static_cast<uint32_t>(indices_.size()) - d.firstIndex;
    // If no triangle survived, no draw is recorded; the vertices stay behind unused until Clear.
    if (d.indexCount > 0) draws_.push_back(std::move(d));
}

void OverlayDrawList::Clear() {
    vertices_.clear();
    indices_.clear();
    draws_.clear();
}

int OverlayDrawList::addSource(Source source, int order) {
    const int id = nextId_++;
    sources_.push_back({id, order, std::move(source)});
    // Stable, so sources of equal order keep the order in which they were registered.
    std::stable_sort(sources_.begin(), sources_.end(),
                     [](const Registered& a, const Registered& b) { return a.order < b.order; });
    return id;
}

void OverlayDrawList::removeSource(int id) {
    std::erase_if(sources_, [id](const Registered& r) { return r.id == id; });
}

void OverlayDrawList::runSources() {
    // A source may remove itself while it runs.
    const auto snapshot = sources_;
    for (auto& s : snapshot)
        if (s.fn) s.fn(*this);
}

}  // namespace engine
