#include "net/NetworkManager.h"

#include <stdexcept>

#include "engine/platform/Log.h"
#include "net/ByteBuffer.h"
#include "script/Marshal.h"
#include "script/ScriptDomain.h"
#include "script/ScriptRuntime.h"
#include "startup/GameManager.h"

namespace GameWork {

namespace {
std::mutex hookLock;
NetworkManager::Delivery deliveryHook;

// Gameplay's SendMessage(ushort, byte[]); a null array sends no data.
void sendMessageCall(int64_t self, int32_t proto, script::marshal::MArray data) {
    auto* manager = script::marshal::native<NetworkManager>(self);
    if (!manager) return script::marshal::raiseNull("GameWork.NetworkManager.SendMessage");
    try {
        std::optional<std::vector<uint8_t>> bytes;
        if (data) bytes = script::marshal::bytes(data);
        manager->SendMessage(static_cast<uint16_t>(proto), bytes);
    } catch (const std::overflow_error& e) {
        script::marshal::raise("System.OverflowException", e.what());
    } catch (const std::exception& e) {
        script::marshal::raise("System.Exception", e.what());
    }
}

[[maybe_unused]] const bool sendRegistered = [] {
    script::ScriptRuntime::addInternalCall("GameWork.NetworkManager::__SendMessage2",
                                           reinterpret_cast<const void*>(&sendMessageCall));
    return true;
}();
}  // namespace

GameWork::SocketClient* NetworkManager::SocketClient() {
    if (!socket) socket = std::make_shared<GameWork::SocketClient>();
    return socket.get();
}

bool NetworkManager::IsConnect() { return socket && socket->Connected(); }

void NetworkManager::AddEvent(int _event, int code, std::optional<std::vector<uint8_t>> data, std::optional<Packet> ket) {
    std::unique_ptr<EventBatch> batch = mEvents.NewBatch();
    const size_t length = data ? data->size() : 0;
    batch->Reserve(1, length);
    batch->Add(_event, code, data.has_value(), data ? data->data() : nullptr, length, ket ? &*ket : nullptr);
    mEvents.Push(std::move(batch));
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
        engine::Engine::addRunResetHook([] { mEvents.Clear(); });
        return true;
    }();
    (void)hooked;
}

void NetworkManager::Update() {
    Delivery hook;
    {
        std::lock_guard lock(hookLock);
        hook = deliveryHook;
    }
    // What is queued now, and nothing that comes in while it is delivered:
    // the frame ends however fast the server sends. An exception from the
    // gameplay code ends this frame's delivery, as an exception ends any
    // per-frame call: it is logged, and the events behind it go out first
    // next frame.
    EventQueue::Batches& batches = delivering_;
    mEvents.TakeAll(batches);
    NetEvent event;
    for (size_t b = 0; b < batches.size(); ++b) {
        EventBatch& batch = *batches[b];
        while (batch.next < batch.size()) {
            if (!batch.NextEvent(event)) continue;  // a body too short for its fields, logged
            try {
                if (hook) {
                    hook(event);
                } else {
                    Deliver(event);
                }
            } catch (const std::exception& e) {
                engine::Log::error(e.what());
                if (batch.next == batch.size()) mEvents.Release(std::move(batches[b++]));
                mEvents.PutBack(EventQueue::Batches(std::make_move_iterator(batches.begin() + static_cast<std::ptrdiff_t>(b)),
                                                    std::make_move_iterator(batches.end())));
                batches.clear();
                return;
            }
        }
        mEvents.Release(std::move(batches[b]));
    }
    batches.clear();
}

void NetworkManager::Deliver(const NetEvent& event) {
    // Only gameplay code opens connections, so its domain exists by now.
    GameManager* game = GameManager::Instance();
    if (!game || !game->appdomain) {
        engine::Log::error("socket event " + std::to_string(event.proto) + " dropped: no script domain");
        return;
    }
    script::ScriptDomain& domain = *game->appdomain;
    // The managed side builds NetArgs and its Packet and calls
    // "HotFix_Project._NetWork"."OnSocket" (nothing when there is none): one
    // crossing per event. Its entry is looked up once per script domain.
    if (receiverDomain_.lock() != game->appdomain) {
        receiverDomain_ = game->appdomain;
        script::ScriptType sink = domain.FindType("GameWork.SocketEventSink");
        onSocket_ = sink ? sink.GetMethod("Deliver", 8) : nullptr;
        if (!onSocket_) engine::Log::error("GameWork.dll lacks GameWork.SocketEventSink.Deliver");
    }
    if (!onSocket_) return;
    const Packet ket = event.hasKet ? event.ket : Packet{};
    script::Value data;
    if (event.hasData) data = script::Bytes(event.data.begin(), event.data.end());
    domain.Invoke(onSocket_, script::ScriptObject{},
                  {script::Value(event.proto), std::move(data), script::Value(event.errocode),
                   script::Value(event.hasKet), script::Value(int32_t{ket.hlen}),
                   script::Value(int32_t{ket.tos}), script::Value(int32_t{ket.tlen}), script::Value(ket.seq)});
}

void NetworkManager::OnDestroy() {
    onSocket_.reset();
    if (socket) socket->OnRemove();
    engine::Log::info("~NetworkManager was destroy");
    BaseManager<NetworkManager>::OnDestroy();
}

void NetworkManager::bindMembers(engine::ClassBinder<NetworkManager>& b) {
    b.staticMethod("get_Instance", +[]() -> NetworkManager* { return NetworkManager::Instance(); }).bind();
    b.field("pingTime", &NetworkManager::pingTime).bind();
    b.staticMethod("get_SocketClient", +[]() -> GameWork::SocketClient* {
        NetworkManager* m = NetworkManager::Instance();
        return m ? m->SocketClient() : nullptr;
    }).bind();
    // From script code an event carries no packet header.
    b.staticMethod("AddEvent", +[](int event, int code, const engine::Bytes& data) {
        AddEvent(event, code, data, std::nullopt);
    }).args("event", "code", "data").bind();
    b.method("IsConnect", &NetworkManager::IsConnect).bind();
    b.method("SendConnect", &NetworkManager::SendConnect).bind();
    b.method("ConnectToServer", &NetworkManager::ConnectToServer);
    b.method("Close", &NetworkManager::Close).bind();
    b.method("ResetMemory", &NetworkManager::ResetMemory).bind();
}

NH_REGISTER_CLASS(NetworkManager, "GameWork.NetworkManager", engine::Behaviour);

}  // namespace GameWork
