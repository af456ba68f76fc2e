#include "assets/ResourceManager.h"

namespace GameWork {

void ResourceManager::bindMembers(engine::ClassBinder<ResourceManager>& b) {

    b.staticMethod("get_Instance", +[]() -> ResourceManager* { return ResourceManager::Instance(); });
}

NH_REGISTER_CLASS(ResourceManager, "GameWork.ResourceManager", engine::Behaviour);

}  // namespace GameWork
