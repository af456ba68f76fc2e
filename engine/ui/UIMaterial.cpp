/*
 * Forwards to the renderer's default UI material by reference, without copying the shared pointer.
 */
#include "engine/ui/UIMaterial.h"

#include "engine/render/Material.h"

namespace engine::ui {

const std::shared_ptr<Material>& defaultMaterial() { return Material::DefaultUI(); }

}  // namespace engine::ui
