/*
 * Keeps each renderer component enrolled with the renderer from construction to destruction and
 * makes private material copies on demand.
 */
#include "engine/render/RendererComponent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"

namespace engine {

RendererComponent::RendererComponent() : serial_(Renderer::instance().nextSerial()) {
    Renderer::instance().addDrawer(this);
}

RendererComponent::~RendererComponent() { Renderer::instance().removeDrawer(this); }

float RendererComponent::sortDepth() const { return transform()->position().z; }

MaterialPtr RendererComponent::instanceOf(MaterialPtr& shared, MaterialPtr& own) {
    // A copy already in own is returned even if shared has changed since; the caller must reset
    // own to get a fresh one.
    if (!own) {
        const MaterialPtr& base = shared ? shared : Material::DefaultSprite();
        own = std::make_shared<Material>(*base);
    }
    return own;
}

}  // namespace engine
