#include "net/NetworkManager.h"

#include <stdexcept>

#include "engine/platform/Log.h"
#include "net/ByteBuffer.h"

namespace GameWork {

namespace {
std::mutex hookLock;
NetworkManager::Delivery deliveryHook;
}  // namespace

GameWork::SocketClient* NetworkManager::SocketClient() {
    if (!socket) socket = std::make_shared<GameWork::SocketClient>();
    return socket.get();
}

bool NetworkManager::IsConnect() { return socket && socket->Connected(); }

void NetworkManager::AddEvent(int _event, int code, std::optional<std::vector<uint8_t>> data, std::optional<Packet> ket) {
    std::lock_guard lock(m_lockObject);
    mEvents.emplace_back(_event, NetArgs(_event, std::move(data), code, ket));
}

void NetworkManager::SendConnect() {
    if (IsConnect()) {
        SocketClient()->Close();
        Invoke("ConnectToServer", 0.1f);
    } else {
        ConnectToServer();
    }
}

void NetworkManager::ConnectToServer() { SocketClient()->SendConnect(); }

void NetworkManager::SendMessage(uint16_t proto, const std::optional<std::vector<uint8_t>>& data) {
    uint32_t total = 10;
    if (data) {
        const size_t withPrefix = data->size() + 2;
        if (withPrefix > 0xFFFF || withPrefix + 10 > 0xFFFF)
            throw std::overflow_error("Arithmetic operation resulted in an overflow.");
        total = static_cast<uint32_t>(withPrefix + 10);
    }
    GameWork::SocketClient* client = SocketClient();
    ByteBuffer buffer;
    buffer.WriteByte(8);
    buffer.WriteByte(1);
    buffer.WriteShort(static_cast<uint16_t>(total));
    buffer.WriteInt(client->seq);
    buffer.WriteShort(proto);
    if (data) buffer.WriteBytes(*data);
    client->SendMessage(buffer);
}

void NetworkManager::Close() { SocketClient()->Close(); }

void NetworkManager::ResetMemory() { SocketClient()->ResetMemory(); }

void NetworkManager::SetDeliveryHook(Delivery hook) {
    std::lock_guard lock(hookLock);
    deliveryHook = std::move(hook);
}

void NetworkManager::Awake() {
    BaseManager<NetworkManager>::Awake();
    // Events of one engine run never reach the next one.
    static const bool hooked = [] {
        engine::Engine::addRunResetHook([] {
            std::lock_guard lock(m_lockObject);
            mEvents.clear();
        });
        return true;
    }();
    (void)hooked;
}

void NetworkManager::Update() {
    for (;;) {
        std::pair<int, NetArgs> next;
        {
            std::lock_guard lock(m_lockObject);
            if (mEvents.empty()) break;
            next = std::move(mEvents.front());
            mEvents.pop_front();
        }
        Deliver(next.second);
    }
}

void NetworkManager::Deliver(const NetArgs& args) {
    Delivery hook;
    {
        std::lock_guard lock(hookLock);
        hook = deliveryHook;
    }
    if (hook) return hook(args);
    engine::Log::warning("socket event " + std::to_string(args.proto) + " has no receiver yet");
}

void NetworkManager::OnDestroy() {
    if (socket) socket->OnRemove();
    engine::Log::info("~NetworkManager was destroy");
    BaseManager<NetworkManager>::OnDestroy();
}

void NetworkManager::bindMembers(engine::ClassBinder<NetworkManager>& b) {
    b.staticMethod("get_Instance", +[]() -> NetworkManager* { return NetworkManager::Instance(); });
    b.field("pingTime", &NetworkManager::pingTime);
    b.method("IsConnect", &NetworkManager::IsConnect);
    b.method("SendConnect", &NetworkManager::SendConnect);
    b.method("ConnectToServer", &NetworkManager::ConnectToServer);
    b.method("Close", &NetworkManager::Close);
    b.method("ResetMemory", &NetworkManager::ResetMemory);
}

NH_REGISTER_CLASS(NetworkManager, "GameWork.NetworkManager", engine::Behaviour);

}  // namespace GameWork
