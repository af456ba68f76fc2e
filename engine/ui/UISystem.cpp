// Runs the UI in the frame: pointer events after input was read; canvas
// layout, mesh rebuilds and draw lists after LateUpdate, before rendering.
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIOverlay.h"

namespace engine {

namespace {
const bool registered = [] {
    Engine::addFrameStageHook(FrameStage::Input, [](Engine&) { EventSystem::current().process(); });
    Engine::addFrameStageHook(FrameStage::Render, [](Engine&) {
        ui::installOverlaySource();
        for (Canvas* c : Canvas::activeCanvases()) c->build();
    });
    return true;
}();
}  // namespace

}  // namespace engine
