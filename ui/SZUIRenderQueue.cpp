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
    b.field("renderQueue", &SZUIRenderQueue::renderQueue).doc("The render queue forced on the shared material.");
    b.field("runOnlyOnce", &SZUIRenderQueue::runOnlyOnce).doc("Whether the queue is set once rather than every frame.");
}

NH_REGISTER_CLASS(SZUIRenderQueue, "SZUIRenderQueue", engine::Behaviour);
