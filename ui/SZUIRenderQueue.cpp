/*
 * Writes `renderQueue` to the shared material of a mesh renderer, or of a sprite renderer when
 * there is no mesh renderer. With runOnlyOnce, the component disables itself after the first pass,
 * which stops further updates.
 */
#include "ui/SZUIRenderQueue.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

void SZUIRenderQueue::Apply() {
    MaterialPtr shared;
    if (auto* r = GetComponent<MeshRenderer>()) shared = r->sharedMaterial();
    else if (auto* s = GetComponent<SpriteRenderer>()) shared = s->sharedMaterial();
    if (shared) shared->setRenderQueue(renderQueue);
    // The shell always runs in play mode.
    if (runOnlyOnce) setEnabled(false);
}

void SZUIRenderQueue::bindMembers(ClassBinder<SZUIRenderQueue>& b) {
    b.field("renderQueue", &SZUIRenderQueue::renderQueue);
    b.field("runOnlyOnce", &SZUIRenderQueue::runOnlyOnce);
}

NH_REGISTER_CLASS(SZUIRenderQueue, "SZUIRenderQueue", engine::Behaviour);
