// Draws a mesh (vertices in the object's local space) through a material;
// material() gives this renderer its own copy, so per-instance properties
// do not touch other renderers.
#pragma once

#include "engine/render/RendererComponent.h"

namespace engine {

class MeshRenderer : public RendererComponent {
public:
    MeshPtr mesh;

    const MaterialPtr& sharedMaterial() const { return shared_; }
    void setSharedMaterial(MaterialPtr m) {
        shared_ = std::move(m);
        own_.reset();
    }
    MaterialPtr material() { return instanceOf(shared_, own_); }

    bool drawInfo(const Material*& material, TextureRef& texture) const override;
    void appendGeometry(std::vector<Vertex>& verts, std::vector<uint32_t>& indices) const override;

    static void bindMembers(ClassBinder<MeshRenderer>& b);

private:
    MaterialPtr shared_;
    MaterialPtr own_;
};

}  // namespace engine
