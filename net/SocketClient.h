// The game-server connection: connects to AppConst.SocketAddress and
// SocketPort, sends whole packets, reads into one fixed buffer, cuts the
// received stream into packets and queues every event (connected, closed,
// message) with NetworkManager::AddEvent. It never calls game code and never
// touches engine objects. Connect, read and write completions run on the
// engine's I/O threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/BinaryReader.h"
#include "net/ByteBuffer.h"
#include "net/DisType.h"
#include "net/MemoryStream.h"
#include "net/Packet.h"

namespace engine {
class TcpClient;
struct IoSequence;
}

namespace GameWork {

class SocketClient : public std::enable_shared_from_this<SocketClient> {
public:
    SocketClient();
    ~SocketClient();
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    void OnRegister();
    void ResetMemory();
    void SendConnect();
    void SendMessage(ByteBuffer& buffer);
    void Close();
    void OnRemove();
    // True when there is a connection object and it is connected.
    bool Connected() const;

    std::shared_ptr<engine::TcpClient> client;  // guarded by clientLock_; use Connected() from outside
    std::unique_ptr<MemoryStream> memStream;    // receive accumulator
    std::unique_ptr<BinaryReader> reader;       // over memStream
    static std::atomic<bool> loggedIn;
    std::atomic<int32_t> seq{1};

private:
    static constexpr int MAX_READ = 327680;

    void ConnectServer(const std::string& host, int port);
    void OnConnect(uint64_t generation, const std::string& error);
    void WriteMessage(const std::vector<uint8_t>& bytes);
    void OnWrite(const std::string& error);
    void BeginRead(uint64_t generation);
    void OnRead(uint64_t generation, size_t bytesRead, bool eof, const std::string& error);
    void OnReceive(const uint8_t* bytes, size_t length);
    void OnReceivedMessage(MemoryStream& stream, const Packet& packet);
    void OnDisconnected(uint64_t generation, DisType reason, const std::string& text);
    void closeLocked();
    bool isCurrent(uint64_t generation) const { return generation == generation_.load(); }

    std::shared_ptr<engine::TcpClient> outStream;
    std::vector<uint8_t> byteBuffer;
    mutable std::mutex clientLock_;  // client, outStream, starting a connection
    std::mutex streamLock_;          // completing and re-arming reads; byteBuffer, memStream, reader
    // Each connection attempt gets a new generation. A completion of an
    // older connection still reports its end but leaves the buffers and the
    // current connection alone.
    std::atomic<uint64_t> generation_{0};
    // All connections of this client complete in one sequence.
    std::shared_ptr<engine::IoSequence> sequence_;
};

}  // namespace GameWork
