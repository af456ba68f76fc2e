// The main-thread face of the game-server connection. It owns the socket
// client, assembles outgoing packets, and once per frame hands socket events
// to the gameplay code ("HotFix_Project._NetWork"."OnSocket") in arrival
// order, within the frame's budget (engine::FrameBudget): what is left, and
// what comes in meanwhile, waits for the next frame, so a flooding server
// cannot hold a frame. AddEvent may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "net/EventQueue.h"
#include "net/NetArgs.h"
#include "net/NetEvent.h"
#include "net/Packet.h"
#include "net/SocketClient.h"
#include "script/ScriptHolder.h"
#include "util/BaseManager.h"

namespace script {
class ScriptDomain;
class ScriptMethod;
}  // namespace script

namespace GameWork {

// Names: the members are the design's, except the shell's own SetDeliveryHook,
// SetScriptDomainSource, Take, Untake, PassEvents, DeliverToScript, NextEvent and EndDelivery.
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
    // Where the events go: the gameplay code's domain. The managers above net/
    // install the source (startup/BaseManager.cpp); without one, events are dropped.
    using ScriptDomainSource = std::function<std::shared_ptr<script::ScriptDomain>()>;
    static void SetScriptDomainSource(ScriptDomainSource source);
    // The queue the socket client fills.
    static EventQueue& Events() { return mEvents; }

    static void bindMembers(engine::ClassBinder<NetworkManager>& b);

    // The managed sink's pass: events into `fields` (kFields each) and their
    // bodies one after another into `bodies`; 0 when the frame's events or
    // its budget are done, minus the length of a body that alone does not
    // fit into `bodies`.
    int Take(std::span<int32_t> fields, std::span<uint8_t> bodies);
    // The last `count` events of the last pass were not delivered.
    void Untake(size_t count);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ConnectToServer();
    struct Taken {
        size_t batch;
        EventBatch::Position position;
    };
    // Fields of an event in the managed sink's pass: proto, code, flags
    // (1 data, 2 packet), hlen, tos, tlen, seq, data length.
    static constexpr size_t kFields = 8;
    // Events between two looks at the budget; the managed sink's first pass.
    static constexpr size_t kBudgetStride = 16;
    // Hands this frame's events to the gameplay code: one call into the
    // managed sink, which takes them in passes (Take) and calls "OnSocket".
    void DeliverToScript();
    // How many events the next pass of the managed sink may take.
    size_t PassEvents();
    // The next event to deliver.
    bool NextEvent(NetEvent& event);
    // Delivered batches go back to the queue's pool, the rest to its front.
    void EndDelivery();

    std::shared_ptr<GameWork::SocketClient> socket;
    EventQueue::Batches delivering_;  // kept between frames for its storage
    size_t deliveringAt_ = 0;         // the batch in delivering_ being delivered
    std::vector<Taken> taken_;        // where each event of the managed sink's last pass was
    std::optional<double> passLeft_;  // the budget left as the last pass began
    size_t passEvents_ = 0;           // events of the last pass
    std::weak_ptr<script::ScriptDomain> receiverDomain_;
    std::shared_ptr<script::ScriptMethod> pump_;
    script::ScriptHolder receiverHolder_;  // a reload drops the sink of the unloaded code
    static inline EventQueue mEvents;
};

}  // namespace GameWork
