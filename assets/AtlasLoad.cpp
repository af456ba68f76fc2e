/*
 * Start subscribes a static listener, which loads each requested atlas through the ResourceManager
 * and passes the result on to the engine.
 */
#include "assets/AtlasLoad.h"

#include "assets/ResourceManager.h"
#include "engine/codec/CaseMapping.h"

namespace GameWork {

void AtlasLoad::Start() { engine::SpriteAtlasManager::AddAtlasRequestedListener(&AtlasLoad::OnAtlasRequested); }

void AtlasLoad::OnAtlasRequested(const std::string& tag, const engine::SpriteAtlasManager::Deliver& deliver) {
    // Tag "Common" asks for asset "Common" in "_main_spriteatlas_common"; only the bundle part is
    // lower-cased.
    deliver(ResourceManager::Instance()->LoadAtlas("_main_spriteatlas_" + engine::toLowerInvariant(tag), tag));
}

void AtlasLoad::bindMembers(engine::ClassBinder<AtlasLoad>&) {}

NH_REGISTER_CLASS(AtlasLoad, "GameWork.AtlasLoad", engine::Behaviour);

}  // namespace GameWork
