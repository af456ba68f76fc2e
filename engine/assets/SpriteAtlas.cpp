#include "engine/assets/SpriteAtlas.h"

namespace engine {

SpritePtr SpriteAtlas::GetSprite(const std::string& name) const {
    for (const auto& s : sprites_)
        if (s && s->name() == name) return s;
    return nullptr;
}

}  // namespace engine
