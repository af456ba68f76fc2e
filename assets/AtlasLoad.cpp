/*
 * Subscribes a static listener at Start and answers a request within the same call, through
 * ResourceManager.
 */
#include "assets/AtlasLoad.h"

#include <algorithm>

#include "assets/ResourceManager.h"

namespace GameWork {

void AtlasLoad::Start() { engine::SpriteAtlasManager::AddAtlasRequestedListener(&AtlasLoad::OnAtlasRequested); }

void AtlasLoad::OnAtlasRequested(const std::string& tag, const engine::SpriteAtlasManager::Deliver& deliver) {
    std::string lowered = tag;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
    // Tag "Icons" asks bundle "_main_spriteatlas_icons" for asset "Icons", so only the bundle part
    // is lowered. A failed load delivers null.
    deliver(ResourceManager::Instance()->LoadAtlas("_main_spriteatlas_" + lowered, tag));
}

void AtlasLoad::bindMembers(engine::ClassBinder<AtlasLoad>&) {}

NH_REGISTER_CLASS(AtlasLoad, "GameWork.AtlasLoad", engine::Behaviour);

}  // namespace GameWork
