// Hands a canvas's draw list to the renderer's screen-space overlay.
#pragma once

#include "engine/ui/Canvas.h"

namespace engine::ui {
void submitToOverlay(const UIDrawList& list);
}
