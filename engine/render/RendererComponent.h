// Base of the scene components that draw through a camera (sprites, meshes,
// particles): registration with the renderer in creation order, the layer
// test and the geometry hook the renderer calls while it builds a batch.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class Camera;

class RendererComponent : public Behaviour {
public:
    RendererComponent();
    ~RendererComponent() override;

    uint64_t serial() const { return serial_; }

    // What to draw this frame; false to skip (nothing to show).
    virtual bool drawInfo(const Material*& material, TextureRef& texture) const = 0;
    // Appends world-space triangles; indices relative to verts.size() at the call.
    virtual void appendGeometry(std::vector<Vertex>& verts, std::vector<uint32_t>& indices) const = 0;
    // Depth for ordering: the world Z of the object (larger is farther).
    virtual float sortDepth() const;

protected:
    // The material of a renderer's own (a copy of the shared one made on first use).
    static MaterialPtr instanceOf(MaterialPtr& shared, MaterialPtr& own);

private:
    uint64_t serial_;
};

}  // namespace engine
