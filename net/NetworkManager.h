// The main-thread face of the game-server connection. It owns the socket
// client, assembles outgoing packets, and once per frame hands the socket
// events queued when the frame's delivery begins to the gameplay code
// ("HotFix_Project._NetWork"."OnSocket") in arrival order; events that come
// in meanwhile wait for the next frame, so a flooding server cannot hold a
// frame. AddEvent may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "net/EventQueue.h"
#include "net/NetArgs.h"
#include "net/NetEvent.h"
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
    // an empty function restores it. The event's data is valid during the call.
    using Delivery = std::function<void(const NetEvent&)>;
    static void SetDeliveryHook(Delivery hook);
    // The queue the socket client fills.
    static EventQueue& Events() { return mEvents; }

    static void bindMembers(engine::ClassBinder<NetworkManager>& b);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ConnectToServer();
    // Hands the event to the gameplay code.
    void Deliver(const NetEvent& event);

    std::shared_ptr<GameWork::SocketClient> socket;
    EventQueue::Batches delivering_;  // kept between frames for its storage
    std::weak_ptr<script::ScriptDomain> receiverDomain_;
    std::shared_ptr<script::ScriptMethod> onSocket_;
    static inline EventQueue mEvents;
};

}  // namespace GameWork
