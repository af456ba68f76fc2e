#include "engine/ui/UIOverlay.h"

namespace engine::ui {

void submitToOverlay(const UIDrawList&) {}

}  // namespace engine::ui
