// The main-thread face of the game-server connection. It owns the socket
// client, assembles outgoing packets, and once per frame hands every queued
// socket event to the gameplay code ("HotFix_Project._NetWork"."OnSocket")
// in arrival order. AddEvent may be called from any thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "net/NetArgs.h"
#include "net/Packet.h"
#include "net/SocketClient.h"
#include "startup/BaseManager.h"

namespace script {
class ScriptDomain;
class ScriptMethod;
}  // namespace script

namespace GameWork {

class NetworkManager : public BaseManager<NetworkManager> {
public:
    float pingTime = 50;

    // The socket client, created on first read.
    GameWork::SocketClient* SocketClient();
    bool IsConnect();
    static void AddEvent(int _event, int code, std::optional<std::vector<uint8_t>> data, std::optional<Packet> ket);
    void SendConnect();
    // Throws std::overflow_error when the packet would not fit its 16-bit
    // length (more than 65523 data bytes); nothing is sent then.
    void SendMessage(uint16_t proto, const std::optional<std::vector<uint8_t>>& data);
    void Close();
    void ResetMemory();

    // Replaces delivery into the script domain (for tests of the shell side);
    // an empty function restores it.
    using Delivery = std::function<void(const NetArgs&)>;
    static void SetDeliveryHook(Delivery hook);

    static void bindMembers(engine::ClassBinder<NetworkManager>& b);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ConnectToServer();
    // Hands the event to the gameplay code; its data moves into the call.
    void Deliver(NetArgs& args);

    std::shared_ptr<GameWork::SocketClient> socket;
    std::weak_ptr<script::ScriptDomain> receiverDomain_;
    std::shared_ptr<script::ScriptMethod> onSocket_;
    static inline std::mutex m_lockObject;
    static inline std::deque<std::pair<int, NetArgs>> mEvents;
};

}  // namespace GameWork
