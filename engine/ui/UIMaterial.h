// The material UI graphics draw with when none is set: the renderer's
// default UI shader. None before a renderer exists (headless without GL).
#pragma once

#include <memory>

namespace engine {
class Material;
namespace ui {
const std::shared_ptr<Material>& defaultMaterial();
}
}  // namespace engine
