// Sprites named in scene data: "bundle:asset" loads through the bundle
// manager. An unknown name gives no sprite (the manager logs why).
#pragma once

#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/reflect/Variant.h"

namespace widgets {

engine::SpritePtr spriteFromName(const std::string& name);
// A name or a list of names; false when the value is neither.
bool spritesFromVariant(const engine::Variant& v, std::vector<engine::SpritePtr>& out);
engine::StringList spriteNames(const std::vector<engine::SpritePtr>& sprites);

}  // namespace widgets
