/*
 * Turns scene-data names into sprites and sprites back into names. Lists keep their length and
 * order, with null or an empty name standing for an absent sprite.
 */
#include "ui/SceneSprites.h"

#include "assets/ResourceManager.h"
#include "engine/platform/Log.h"

namespace widgets {

engine::SpritePtr spriteFromName(const std::string& name) {
    if (name.empty()) return nullptr;
    const auto colon = name.find(':');
    if (colon == std::string::npos) {
        engine::Log::warning("scene data: sprite '" + name + "' is not of the form bundle:asset");
        return nullptr;
    }
    // Splits at the first colon: "digits:d0" loads "d0" from "digits", and further colons stay in
    // the asset part.
    return GameWork::ResourceManager::Instance()->LoadSprite(name.substr(0, colon), name.substr(colon + 1));
}

bool spritesFromVariant(const engine::Variant& v, std::vector<engine::SpritePtr>& out) {
    // Cleared before the type check, so a refused value also empties `out`. An unset value counts
    // as a valid empty list.
    out.clear();
    if (std::holds_alternative<std::monostate>(v)) return true;
    if (auto* s = std::get_if<std::string>(&v)) {
        out.push_back(spriteFromName(*s));
        return true;
    }
    if (auto* list = std::get_if<engine::StringList>(&v)) {
        for (auto& name : *list) out.push_back(spriteFromName(name));
        return true;
    }
    return false;
}

engine::StringList spriteNames(const std::vector<engine::SpritePtr>& sprites) {
    engine::StringList out;
    for (auto& s : sprites) out.push_back(s ? s->name() : "");
    return out;
}

}  // namespace widgets
