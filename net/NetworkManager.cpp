#include "net/NetworkManager.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "net/ByteBuffer.h"
#include "script/Marshal.h"
#include "script/ScriptDomain.h"
#include "script/ScriptRuntime.h"

namespace GameWork {

namespace {
std::mutex hookLock;
NetworkManager::Delivery deliveryHook;

// Set from static initialisers of other files, so constructed on first use.
NetworkManager::ScriptDomainSource& domainSource() {
    static NetworkManager::ScriptDomainSource source;
    return source;
}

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

// Bodies are mostly a few dozen bytes: fixed-size copies that overlap at the
// end beat a call into memcpy for each.
inline void copyBody(uint8_t* to, const uint8_t* from, size_t n) {
    if (n >= 16 && n <= 32) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8 && n < 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n > 0) {
        std::memcpy(to, from, n);
    }
}

// The manager whose delivery is in the managed sink now.
NetworkManager* pumping = nullptr;

int32_t takeCall(script::marshal::MArray fields, script::marshal::MArray bodies) {
    return pumping
               ? pumping->Take(script::marshal::elements<int32_t>(fields), script::marshal::elements<uint8_t>(bodies))
               : 0;
}

void untakeCall(int32_t count) {
    if (pumping && count > 0) pumping->Untake(static_cast<size_t>(count));
}

[[maybe_unused]] const bool sendRegistered = [] {
    script::ScriptRuntime::addInternalCall("GameWork.NetworkManager::__SendMessage2",
                                           reinterpret_cast<const void*>(&sendMessageCall));
    script::ScriptRuntime::addInternalCall("GameWork.SocketEventSink::__Take",
                                           reinterpret_cast<const void*>(&takeCall));
    script::ScriptRuntime::addInternalCall("GameWork.SocketEventSink::__Untake",
                                           reinterpret_cast<const void*>(&untakeCall));
    return true;
}();
}  // namespace

GameWork::SocketClient* NetworkManager::SocketClient() {
    if (!socket) socket = std::make_shared<GameWork::SocketClient>();
    return socket.get();
}

// Tests the member directly, because going through SocketClient() would create a client just to
// answer the question.
bool NetworkManager::IsConnect() { return socket && socket->Connected(); }

void NetworkManager::AddEvent(int _event, int code, std::optional<std::vector<uint8_t>> data,
                              std::optional<Packet> ket) {
    std::unique_ptr<EventBatch> batch = mEvents.NewBatch();
    const size_t length = data ? data->size() : 0;
    batch->Reserve(1, length);
    batch->Add(_event, code, data.has_value(), data ? data->data() : nullptr, length, ket ? &*ket : nullptr);
    mEvents.Push(std::move(batch));
}

void NetworkManager::SendConnect() {
    if (IsConnect()) {
        SocketClient()->Close();
        // The reconnect is deferred by method name, so renaming ConnectToServer means changing
        // this string as well.
        Invoke("ConnectToServer", 0.1f);
    } else {
        ConnectToServer();
    }
}

void NetworkManager::ConnectToServer() { SocketClient()->SendConnect(); }

void NetworkManager::SendMessage(uint16_t proto, const std::optional<std::vector<uint8_t>>& data) {
    // The fixed fields written below take 1 + 1 + 2 + 4 + 2 = 10 bytes. Data adds its own size and
    // a 2-byte length prefix, so 5 data bytes give a total of 17.
    uint32_t total = 10;
    if (data) {
        const size_t withPrefix = data->size() + 2;
        // Checked before the client is created or anything is written. The largest data that
        // passes is 65523 bytes, for a total of 65535.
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

void NetworkManager::SetScriptDomainSource(ScriptDomainSource source) { domainSource() = std::move(source); }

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
    // What is queued now, within the frame's budget; the rest and what comes
    // in meanwhile go out first next frame. An exception from the gameplay
    // code ends this frame's delivery, as an exception ends any per-frame
    // call: it is logged, and the events behind it go out first next frame.
    mEvents.TakeAll(delivering_);
    if (delivering_.empty()) return;
    const engine::FrameBudget& budget = engine::Engine::current().frameBudget();
    try {
        if (hook) {
            NetEvent event;
            for (size_t n = 1; NextEvent(event); ++n) {
                hook(event);
                if (n % kBudgetStride == 0 && !budget.left()) break;
            }
        } else {
            DeliverToScript();
        }
    } catch (const std::exception& e) {
        engine::Log::error(e.what());
    }
    EndDelivery();
}

bool NetworkManager::NextEvent(NetEvent& event) {
    for (; deliveringAt_ < delivering_.size(); ++deliveringAt_) {
        EventBatch& batch = *delivering_[deliveringAt_];
        while (batch.next < batch.size()) {
            if (batch.NextEvent(event)) return true;  // else a body too short for its fields, logged
        }
    }
    return false;
}

void NetworkManager::EndDelivery() {
    size_t done = deliveringAt_;
    while (done < delivering_.size() && delivering_[done]->next >= delivering_[done]->size()) ++done;
    for (size_t i = 0; i < done; ++i) mEvents.Release(std::move(delivering_[i]));
    if (done < delivering_.size())
        mEvents.PutBack(
            EventQueue::Batches(std::make_move_iterator(delivering_.begin() + static_cast<std::ptrdiff_t>(done)),
                                std::make_move_iterator(delivering_.end())));
    delivering_.clear();
    deliveringAt_ = 0;
    taken_.clear();
}

void NetworkManager::DeliverToScript() {
    // Only gameplay code opens connections, so its domain exists by now.
    const std::shared_ptr<script::ScriptDomain> appdomain = domainSource() ? domainSource()() : nullptr;
    if (!appdomain) {
        NetEvent event;
        while (NextEvent(event))
            engine::Log::error("socket event " + std::to_string(event.proto) + " dropped: no script domain");
        return;
    }
    script::ScriptDomain& domain = *appdomain;
    // The managed sink builds NetArgs and their Packets and calls
    // "HotFix_Project._NetWork"."OnSocket" (nothing when there is none),
    // taking the events in passes: one crossing per pass, not per event.
    if (receiverDomain_.lock() != appdomain) {
        receiverDomain_ = appdomain;
        script::ScriptType sink = domain.FindType("GameWork.SocketEventSink");
        pump_ = sink ? sink.GetMethod("Pump", 0) : nullptr;
        if (!pump_) engine::Log::error("GameWork.dll lacks GameWork.SocketEventSink.Pump");
        receiverHolder_ = script::ScriptHolder(appdomain, [this] {
            pump_.reset();
            receiverDomain_.reset();
        });
    }
    if (!pump_) return;
    passLeft_.reset();
    pumping = this;
    struct Done {
        ~Done() { pumping = nullptr; }
    } done;
    domain.Invoke(pump_, script::ScriptObject{}, {});
}

int NetworkManager::Take(std::span<int32_t> fields, std::span<uint8_t> bodies) {
    taken_.clear();
    const size_t capacity = std::min(fields.size() / kFields, PassEvents());
    if (capacity == 0) return 0;
    if (taken_.capacity() < capacity) taken_.reserve(capacity);
    const auto endPass = [this] {
        passEvents_ = taken_.size();
        return static_cast<int>(passEvents_);
    };
    int32_t* f = fields.data();
    size_t used = 0;  // bytes of bodies
    NetEvent event;
    for (; deliveringAt_ < delivering_.size(); ++deliveringAt_) {
        EventBatch& batch = *delivering_[deliveringAt_];
        while (batch.next < batch.size()) {
            if (taken_.size() == capacity) return endPass();
            const EventBatch::Position before = batch.position();
            if (!batch.NextEvent(event)) continue;  // a body too short for its fields, logged
            const size_t length = event.hasData ? event.data.size() : 0;
            if (length > bodies.size() - used) {
                if (length > INT32_MAX) {
                    engine::Log::error("socket event " + std::to_string(event.proto) + " dropped: its " +
                                       std::to_string(length) + " data bytes do not fit a managed array");
                    continue;
                }
                // The pass ends before it; alone, the sink needs a larger body array.
                batch.seek(before);
                if (!taken_.empty()) return endPass();
                // The sink asks again with room for it: that pass is this one, taken
                // even with no time left, so the event cannot wait at the head for good.
                passLeft_.reset();
                return -static_cast<int>(length);
            }
            f[0] = event.proto;
            f[1] = event.errocode;
            f[2] = (event.hasData ? 1 : 0) | (event.hasKet ? 2 : 0);
            f[3] = event.ket.hlen;
            f[4] = event.ket.tos;
            f[5] = event.ket.tlen;
            f[6] = event.ket.seq;
            f[7] = static_cast<int32_t>(length);
            f += kFields;
            copyBody(bodies.data() + used, event.data.data(), length);
            used += length;
            taken_.push_back({deliveringAt_, before});
        }
    }
    return endPass();
}

size_t NetworkManager::PassEvents() {
    // A pass is delivered whole, so it is sized to end about where the
    // budget does, at the rate of the pass before: a slow receiver does not
    // run a whole pass past it. A pass after none to measure is a few
    // events, and the frame's first one is taken even with no time left.
    const double left = engine::Engine::current().frameBudget().remaining();
    const bool first = !passLeft_;
    const double before = first ? 0 : *passLeft_;
    passLeft_ = left;
    if (!first && left <= 0) return 0;
    if (first || passEvents_ == 0) return kBudgetStride;
    const double perEvent = (before - left) / static_cast<double>(passEvents_);
    if (perEvent <= 0) return SIZE_MAX;
    return std::max<size_t>(1, static_cast<size_t>(std::min(left / perEvent, 1e9)));
}

void NetworkManager::Untake(size_t count) {
    if (count == 0 || count > taken_.size()) return;
    const Taken first = taken_[taken_.size() - count];
    // Each batch the untaken events came from goes back to its first one.
    for (size_t i = taken_.size() - count; i < taken_.size(); ++i)
        if (i == taken_.size() - count || taken_[i].batch != taken_[i - 1].batch)
            delivering_[taken_[i].batch]->seek(taken_[i].position);
    deliveringAt_ = first.batch;
    taken_.resize(taken_.size() - count);
}

void NetworkManager::OnDestroy() {
    pump_.reset();
    if (socket) socket->OnRemove();
    engine::Log::info("~NetworkManager was destroy");
    BaseManager<NetworkManager>::OnDestroy();
}

void NetworkManager::bindMembers(engine::ClassBinder<NetworkManager>& b) {
    b.staticMethod(
         "get_Instance", +[]() -> NetworkManager* { return NetworkManager::Instance(); })
        .doc("The network manager of the running shell, or null before it exists.")
        .bind();
    b.field("pingTime", &NetworkManager::pingTime)
        .doc("A ping time kept for gameplay code (50 by default); the shell does not read it.")
        .bind();
    b.staticMethod(
         "get_SocketClient",
         +[]() -> GameWork::SocketClient* {
             NetworkManager* m = NetworkManager::Instance();
             return m ? m->SocketClient() : nullptr;
         })
        .doc("The network manager's socket client, or null before it exists.")
        .bind();
    // From script code an event carries no packet header.
    b.staticMethod(
         "AddEvent", +[](int event, int code, const engine::Bytes& data) { AddEvent(event, code, data, std::nullopt); })
        .doc("Queues a network event (event, code and data) for the next frame.")
        .args("event", "code", "data")
        .bind();
    b.method("IsConnect", &NetworkManager::IsConnect).doc("Whether the socket is connected.").bind();
    b.method("SendConnect", &NetworkManager::SendConnect)
        .doc("Connects to the game server, closing a connected socket first.")
        .bind();
    b.method("ConnectToServer", &NetworkManager::ConnectToServer).doc("Connects the socket to the game server.");
    b.method("Close", &NetworkManager::Close).doc("Closes the socket.").bind();
    b.method("ResetMemory", &NetworkManager::ResetMemory).doc("Frees the socket's buffers.").bind();
}

NH_REGISTER_CLASS(NetworkManager, "GameWork.NetworkManager", engine::Behaviour);

}  // namespace GameWork
