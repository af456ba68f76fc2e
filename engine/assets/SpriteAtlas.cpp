/*
 * Finds a packed sprite by name with a linear scan; the first match in packing order wins.
 */
#include "engine/assets/SpriteAtlas.h"

#include "engine/reflect/ClassDB.h"

namespace engine {

SpritePtr SpriteAtlas::GetSprite(const std::string& name) const {
    for (const auto& s : sprites_)
        if (s && s->name() == name) return s;
    return nullptr;
}

NH_REGISTER_CLASS(SpriteAtlas, "Engine.SpriteAtlas", Asset);

}  // namespace engine
