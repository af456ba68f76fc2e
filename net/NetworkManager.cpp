#include "net/NetworkManager.h"

namespace GameWork {

void NetworkManager::bindMembers(engine::ClassBinder<NetworkManager>& b) {

    b.staticMethod("get_Instance", +[]() -> NetworkManager* { return NetworkManager::Instance(); });
}

NH_REGISTER_CLASS(NetworkManager, "GameWork.NetworkManager", engine::Behaviour);

}  // namespace GameWork
