#include "startup/ThreadManager.h"

namespace GameWork {

void ThreadManager::bindMembers(engine::ClassBinder<ThreadManager>& b) {

    b.staticMethod("get_Instance", +[]() -> ThreadManager* { return ThreadManager::Instance(); });
}

NH_REGISTER_CLASS(ThreadManager, "GameWork.ThreadManager", engine::Behaviour);

}  // namespace GameWork
