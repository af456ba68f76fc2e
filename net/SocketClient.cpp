#include "net/SocketClient.h"

#include <algorithm>
#include <cstring>

#include "engine/net/TcpClient.h"
#include "engine/platform/Log.h"
#include "net/NetworkManager.h"
#include "net/PacketFramer.h"
#include "net/Protocal.h"
#include "startup/AppConst.h"

namespace GameWork {

std::atomic<bool> SocketClient::loggedIn{false};

SocketClient::SocketClient() : byteBuffer(MAX_READ, 0), sequence_(engine::TcpClient::NewSequence()) {}

SocketClient::~SocketClient() {
    // Completions hold a reference, so none is running or pending here.
    std::lock_guard lock(clientLock_);
    if (client) client->Close();
}

void SocketClient::OnRegister() {
    memStream = std::make_unique<MemoryStream>();
    reader = std::make_unique<BinaryReader>(memStream.get());
}

void SocketClient::ResetMemory() {
    std::lock_guard lock(streamLock_);
    reader.reset();
    memStream.reset();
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
    ResetMemory();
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
        engine::Log::error(e.what());
    }
}

void SocketClient::OnConnect(uint64_t generation, const std::string& result) {
    // An attempt replaced by a newer one while it completed counts as failed.
    const std::string error = result.empty() && !isCurrent(generation) ? "Operation canceled" : result;
    if (!error.empty()) {
        // The game learns of a failed attempt the way it learns of a lost connection.
        {
            std::lock_guard lock(clientLock_);
            if (isCurrent(generation)) closeLocked();
        }
        NetworkManager::AddEvent(Protocal::Exception, 0, std::nullopt, std::nullopt);
        engine::Log::error("Connection to the server failed:>" + error + " Distype:>" +
                           std::to_string(static_cast<int>(DisType::Exception)));
        return;
    }
    seq = 1;
    {
        std::lock_guard lock(clientLock_);
        outStream = client;
    }
    BeginRead(generation);
    NetworkManager::AddEvent(Protocal::Connect, 0, std::nullopt, std::nullopt);
}

void SocketClient::BeginRead(uint64_t generation) {
    std::shared_ptr<engine::TcpClient> tcp;
    {
        std::lock_guard lock(clientLock_);
        tcp = client;
    }
    if (!tcp || !isCurrent(generation)) {
        // Closed before the first read: report the end like a failed read.
        OnDisconnected(generation, DisType::Exception, "Operation canceled");
        return;
    }
    auto self = shared_from_this();
    tcp->BeginRead(byteBuffer.data(), MAX_READ,
                   [self, generation](size_t n, bool eof, const std::string& error) {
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
        engine::Log::error("OnWriteMessage----client.connected----->>false");
        return;
    }
    auto self = shared_from_this();
    stream->BeginWrite(std::move(copy), [self](const std::string& error) { self->OnWrite(error); });
}

void SocketClient::OnWrite(const std::string& error) {
    if (!error.empty()) engine::Log::error("OnWrite--->>>" + error);
}

void SocketClient::OnRead(uint64_t generation, size_t bytesRead, bool eof, const std::string& error) {
    if (!isCurrent(generation)) {
        // A connection that was replaced: only its end is reported.
        OnDisconnected(generation, DisType::Exception, error.empty() ? "Operation canceled" : error);
        return;
    }
    try {
        std::unique_lock lock(streamLock_);
        if (!isCurrent(generation)) {
            lock.unlock();
            OnDisconnected(generation, DisType::Exception, error.empty() ? "Operation canceled" : error);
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
        OnReceive(byteBuffer.data(), bytesRead);
        // Only the first bytesRead bytes were written: clearing them leaves the
        // whole buffer zeroed.
        std::memset(byteBuffer.data(), 0, bytesRead);
        lock.unlock();
        BeginRead(generation);
    } catch (const std::exception& e) {
        OnDisconnected(generation, DisType::Exception, e.what());
    }
}

void SocketClient::OnReceive(const uint8_t* bytes, size_t length) {
    if (!memStream) OnRegister();
    PacketFramer::Cut(*memStream, *reader, bytes, length,
                      [this](MemoryStream& body, const Packet& packet) { OnReceivedMessage(body, packet); });
}

void SocketClient::OnReceivedMessage(MemoryStream& stream, const Packet& packet) {
    if (auto event = PacketFramer::Decode(stream, packet))
        NetworkManager::AddEvent(event->proto, event->errocode, std::move(event->data), event->ket);
}

void SocketClient::OnDisconnected(uint64_t generation, DisType reason, const std::string& text) {
    {
        // Under the client lock no newer connection can start, and so none
        // can be reading into byteBuffer while it is cleared.
        std::lock_guard lock(clientLock_);
        if (isCurrent(generation)) {
            closeLocked();
            std::fill(byteBuffer.begin(), byteBuffer.end(), 0);
        }
    }
    const int code = reason == DisType::Exception ? Protocal::Exception : Protocal::Disconnect;
    NetworkManager::AddEvent(code, 0, std::nullopt, std::nullopt);
    engine::Log::error("Connection was closed by the server:>" + text + " Distype:>" +
                       std::to_string(static_cast<int>(reason)));
}

void SocketClient::Close() {
    std::lock_guard lock(clientLock_);
    closeLocked();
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
    Close();
    std::lock_guard lock(streamLock_);
    reader.reset();
    memStream.reset();
}

bool SocketClient::Connected() const {
    std::lock_guard lock(clientLock_);
    return client && client->Connected();
}

}  // namespace GameWork
