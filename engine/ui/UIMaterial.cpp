#include "engine/ui/UIMaterial.h"

namespace engine::ui {

std::shared_ptr<Material> defaultMaterial() { return nullptr; }

}  // namespace engine::ui
