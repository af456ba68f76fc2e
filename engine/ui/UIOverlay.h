// Puts the canvases' draw lists into the renderer's screen-space overlay,
// drawn after every camera. Registered once as an overlay source, so a run
// without a renderer never accumulates draws.
#pragma once

namespace engine::ui {
void installOverlaySource();
}
