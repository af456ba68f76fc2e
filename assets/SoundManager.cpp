#include "assets/SoundManager.h"

namespace GameWork {

void SoundManager::bindMembers(engine::ClassBinder<SoundManager>& b) {

    b.staticMethod("get_Instance", +[]() -> SoundManager* { return SoundManager::Instance(); });
}

NH_REGISTER_CLASS(SoundManager, "GameWork.SoundManager", engine::Behaviour);

}  // namespace GameWork
