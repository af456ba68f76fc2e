#include "net/SocketClient.h"

#include "engine/net/TcpClient.h"
#include "engine/platform/Log.h"
#include "engine/reflect/ClassDB.h"
#include "net/NetworkManager.h"
#include "net/PacketFramer.h"
#include "net/Protocal.h"
#include "util/AppConst.h"

namespace GameWork {

std::atomic<bool> SocketClient::loggedIn{false};

SocketClient::SocketClient()
    : byteBuffer(MAX_READ, PacketFramer::MaxWaiting), sequence_(engine::TcpClient::NewSequence()) {}

SocketClient::~SocketClient() {
    // Completions hold a reference, so none is running or pending here.
    std::lock_guard lock(clientLock_);
    if (client) client->Close();
}

void SocketClient::OnRegister() { byteBuffer.ClearWaiting(); }

void SocketClient::ResetMemory() {
    std::lock_guard lock(streamLock_);
    OnRegister();
}

void SocketClient::SendConnect() {
    {
        // A new generation first: a completion of the old connection that is
        // still running sees it and leaves the fresh accumulator alone.
        std::lock_guard lock(clientLock_);
        ++generation_;
        closeLocked();
    }
    EndPaused();
    ResetMemory();
    queueLimit_ = AppConst::SocketQueueLimit;
    ConnectServer(AppConst::SocketAddress, AppConst::SocketPort);
}

void SocketClient::ConnectServer(const std::string& host, int port) {
    uint64_t generation;
    {
        // An earlier connection is closed, not just forgotten: it would go
        // on reading and holding the server's slot.
        std::lock_guard lock(clientLock_);
        generation = generation_;
        closeLocked();
    }
    try {
        const auto addresses = engine::TcpClient::Resolve(host);
        if (addresses.empty()) {
            lastFailure_ = SocketFailure::HostInvalid;
            engine::Log::error("host invalid");
            return;
        }
        auto tcp = engine::TcpClient::Create(addresses.front().v6, sequence_);
        tcp->SetSendTimeout(1000);
        tcp->SetReceiveTimeout(1000);
        tcp->SetNoDelay(true);
        {
            std::lock_guard lock(clientLock_);
            client = tcp;
        }
        auto self = shared_from_this();
        tcp->BeginConnect(addresses, port,
                          [self, generation](const std::string& error) { self->OnConnect(generation, error); });
    } catch (const std::exception& e) {
        Close();
        lastFailure_ = SocketFailure::HostInvalid;
        engine::Log::error(e.what());
    }
}

void SocketClient::OnConnect(uint64_t generation, const std::string& result) {
    std::function<void()> hook;
    {
        std::lock_guard lock(clientLock_);
        if (removed_) return;
        // An attempt replaced by a newer one while it completed counts as failed.
        const std::string error = result.empty() && !isCurrent(generation) ? "Operation canceled" : result;
        if (!error.empty()) {
            // The game learns of a failed attempt the way it learns of a lost connection.
            if (isCurrent(generation)) closeLocked();
            lastFailure_ = SocketFailure::ConnectFailed;
            NetworkManager::AddEvent(Protocal::Exception, 0, std::nullopt, std::nullopt);
            engine::Log::error("Connection to the server failed:>" + error + " Distype:>" +
                               std::to_string(static_cast<int>(DisType::Exception)));
            return;
        }
        seq = 1;
        outStream = client;
        // Queued before the first read starts: a close or reconnect from here
        // on reports its end after this event, never before it.
        NetworkManager::AddEvent(Protocal::Connect, 0, std::nullopt, std::nullopt);
        hook = beforeFirstRead_;
    }
    if (hook) hook();
    BeginRead(generation);
}

void SocketClient::BeginRead(uint64_t generation) {
    std::shared_ptr<engine::TcpClient> tcp;
    {
        std::lock_guard lock(clientLock_);
        if (isCurrent(generation)) tcp = client;
    }
    if (!tcp) {
        // Closed before this read could start: report the end like a failed read.
        OnDisconnected(generation, DisType::Exception, "Operation canceled");
        return;
    }
    auto self = shared_from_this();
    tcp->BeginRead(byteBuffer.ReadArea(), MAX_READ, [self, generation](size_t n, bool eof, const std::string& error) {
        self->OnRead(generation, n, eof, error);
    });
}

void SocketClient::SendMessage(ByteBuffer& buffer) {
    WriteMessage(buffer.ToBytes());
    ++seq;
    buffer.Close();
}

void SocketClient::WriteMessage(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> copy(bytes);
    std::shared_ptr<engine::TcpClient> stream;
    {
        std::lock_guard lock(clientLock_);
        if (client && client->Connected()) stream = outStream;
    }
    if (!stream) {
        lastFailure_ = SocketFailure::NotConnected;
        engine::Log::error("OnWriteMessage----client.connected----->>false");
        return;
    }
    auto self = shared_from_this();
    stream->BeginWrite(std::move(copy), [self](const std::string& error) { self->OnWrite(error); });
}

void SocketClient::OnWrite(const std::string& error) {
    if (error.empty() || removed_) return;
    lastFailure_ = SocketFailure::WriteFailed;
    engine::Log::error("OnWrite--->>>" + error);
}

void SocketClient::OnRead(uint64_t generation, size_t bytesRead, bool eof, const std::string& error) {
    const std::string ended = error.empty() ? "Operation canceled" : error;
    bool full = false;
    try {
        std::unique_lock lock(streamLock_);
        if (removed_) return;
        if (!isCurrent(generation)) {
            // A connection that was replaced: only its end is reported.
            lock.unlock();
            OnDisconnected(generation, DisType::Exception, ended);
            return;
        }
        if (!error.empty()) throw std::runtime_error(error);
        if (eof || bytesRead < 1) {
            engine::Log::error("包尺寸有问题：bytesRead < 1");
            lock.unlock();
            // The server closed the connection; the game is told so.
            OnDisconnected(generation, DisType::Disconnect, "bytesRead < 1");
            return;
        }
        full = OnReceive(bytesRead);
    } catch (const std::exception& e) {
        OnDisconnected(generation, DisType::Exception, e.what());
        return;
    }
    if (full) {
        Pause(generation);
    } else {
        BeginRead(generation);
    }
}

bool SocketClient::OnReceive(size_t length) {
    EventQueue& queue = NetworkManager::Events();
    const std::span<const uint8_t> received = byteBuffer.Received(length);
    const uint8_t* start = received.data();
    // Only counted here: delivery cuts the same bytes again.
    size_t messages = 0;
    size_t consumed = 0;
    try {
        consumed = PacketFramer::Cut(received, [&messages](std::span<const uint8_t>, const Packet&) { ++messages; });
    } catch (...) {
        // The messages before a malformed header still reach the game, ahead
        // of the end of the connection.
        if (messages > 0) {
            std::unique_ptr<EventBatch> batch = queue.NewBatch();
            batch->CopyPackets(start, received.size(), messages);
            queue.Push(std::move(batch));
        }
        throw;
    }
    if (messages == 0) {
        byteBuffer.Keep(length, consumed);
        return false;
    }
    // The read block stays with the reader, warm in its cache for the next
    // read; the batch gets a copy of the used bytes.
    std::unique_ptr<EventBatch> batch = queue.NewBatch();
    batch->CopyPackets(start, consumed, messages);
    byteBuffer.Keep(length, consumed);
    return queue.Push(std::move(batch)) > queueLimit_;
}

void SocketClient::Pause(uint64_t generation) {
    pausedGeneration_ = generation;
    // A reconnect that came first has already looked for a paused read.
    if (!isCurrent(generation)) return EndPaused();
    std::weak_ptr<SocketClient> weak = weak_from_this();
    const bool waiting = NetworkManager::Events().WaitForRoom(queueLimit_, [weak] {
        if (auto self = weak.lock()) self->Resume();
    });
    if (!waiting) Resume();  // delivery made room meanwhile
}

void SocketClient::Resume() {
    // Whoever takes the paused generation first acts on it: this, or a close.
    if (const uint64_t generation = pausedGeneration_.exchange(0)) BeginRead(generation);
}

void SocketClient::EndPaused() {
    if (const uint64_t generation = pausedGeneration_.exchange(0))
        OnDisconnected(generation, DisType::Exception, "Operation canceled");
}

void SocketClient::OnDisconnected(uint64_t generation, DisType reason, const std::string& text) {
    // Under the client lock OnRemove() cannot slip in between the check and
    // the event.
    std::lock_guard lock(clientLock_);
    if (removed_) return;
    if (isCurrent(generation)) {
        closeLocked();
    }
    const int code = reason == DisType::Exception ? Protocal::Exception : Protocal::Disconnect;
    lastFailure_ = reason == DisType::Exception ? SocketFailure::ConnectionLost : SocketFailure::ServerClosed;
    // Logged before the event is queued, so the line comes before whatever the game does about it.
    engine::Log::error("Connection was closed by the server:>" + text + " Distype:>" +
                       std::to_string(static_cast<int>(reason)));
    NetworkManager::AddEvent(code, 0, std::nullopt, std::nullopt);
}

void SocketClient::Close() {
    {
        std::lock_guard lock(clientLock_);
        closeLocked();
    }
    EndPaused();
}

void SocketClient::closeLocked() {
    if (client) {
        client->Close();
        client.reset();
    }
    outStream.reset();
    loggedIn = false;
}

void SocketClient::OnRemove() {
    {
        std::lock_guard lock(clientLock_);
        removed_ = true;
        closeLocked();
    }
    pausedGeneration_ = 0;
    // A read being framed right now finishes before this returns; any later
    // completion sees removed_.
    std::lock_guard lock(streamLock_);
    OnRegister();
}

bool SocketClient::Connected() const {
    std::lock_guard lock(clientLock_);
    return client && client->Connected();
}

namespace {
// The game-server connection as gameplay code sees it (SendMessage with a
// ByteBuffer is net/managed/SocketClient.cs over SendBytes).
struct SocketClientMembers {
    static void bindMembers(engine::ClassBinder<SocketClient>& b) {
        b.staticMethod(
             "get_loggedIn", +[] { return SocketClient::loggedIn.load(); })
            .doc("Whether the player has logged in on this connection.")
            .bind();
        b.staticMethod(
             "set_loggedIn", +[](bool v) { SocketClient::loggedIn = v; })
            .doc("Sets whether the player has logged in on this connection.")
            .args("v")
            .bind();
        b.method("SendConnect", &SocketClient::SendConnect).doc("Connects to the game server.").bind();
        b.method("Close", &SocketClient::Close).doc("Closes the connection.").bind();
        b.method("Connected", &SocketClient::Connected).doc("Whether the connection is open.").bind();
        b.method(
             "SendBytes",
             +[](SocketClient* c, const engine::Bytes& body) {
                 ByteBuffer buffer(body);
                 c->SendMessage(buffer);
             })
            .doc("Sends body as one framed message.")
            .args("body")
            .bind();
    }
};
}  // namespace

NH_REGISTER_CLASS_WITH(SocketClient, "GameWork.SocketClient", engine::Object, SocketClientMembers);

}  // namespace GameWork
