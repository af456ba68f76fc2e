#include "startup/ResLoaderManager.h"

namespace GameWork {

void ResLoaderManager::bindMembers(engine::ClassBinder<ResLoaderManager>& b) {
    b.field("isLoading", &ResLoaderManager::isLoading);
    b.field("downLoadSize", &ResLoaderManager::downLoadSize);
    b.field("loadProcess", &ResLoaderManager::loadProcess);
    b.staticMethod("get_Instance", +[]() -> ResLoaderManager* { return ResLoaderManager::Instance(); });
}

NH_REGISTER_CLASS(ResLoaderManager, "GameWork.ResLoaderManager", engine::Behaviour);

}  // namespace GameWork
