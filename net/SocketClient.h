// The game-server connection: connects to AppConst.SocketAddress and
// SocketPort, sends whole packets, reads into its receive buffer, cuts the
// received stream into packets in place and queues every event (connected,
// closed, message) with the network manager, the messages of one read as one
// batch. While the queue holds more than its limit the client stops reading
// and resumes once delivery has made room. It never calls game code and
// never touches engine objects. Connect, read and write completions run on
// the engine's I/O threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "net/ByteBuffer.h"
#include "net/DisType.h"
#include "net/EventBatch.h"
#include "net/Packet.h"
#include "net/ReceiveBuffer.h"

namespace engine {
class TcpClient;
struct IoSequence;
}  // namespace engine

namespace GameWork {

// What a logged connection failure was; code and tests branch on it, the log carries the text.
enum class SocketFailure {
    None,
    HostInvalid,     // no address for the host, or no socket for it
    ConnectFailed,   // the connection could not be made
    NotConnected,    // a send without a connection
    WriteFailed,     // a send the connection refused
    ServerClosed,    // the server ended the connection
    ConnectionLost,  // a read failed or the stream could not be framed
};

// Names: the members are the design's, except the shell's own Connected, LastFailure, Paused,
// SetBeforeFirstRead, BeginRead, Resume, EndPaused and the lower-case private helpers.
class SocketClient : public engine::Object, public std::enable_shared_from_this<SocketClient> {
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
    // The manager's own close at its end: nothing of this client reaches the
    // game or the log afterwards.
    void OnRemove();
    // True when there is a connection object and it is connected.
    bool Connected() const;
    // The last failure logged, set before its event is queued.
    SocketFailure LastFailure() const { return lastFailure_.load(); }
    // Reading waits for the event queue to drain.
    bool Paused() const { return pausedGeneration_ != 0; }
    // Runs on the I/O thread once a connection is established, after its
    // event is queued and before its first read starts (tests land a close
    // or reconnect there).
    void SetBeforeFirstRead(std::function<void()> hook) {
        std::lock_guard lock(clientLock_);
        beforeFirstRead_ = std::move(hook);
    }

    std::shared_ptr<engine::TcpClient> client;  // guarded by clientLock_; use Connected() from outside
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
    // Frames the bytes of a read and queues its messages; true when the
    // queue is then over its limit.
    bool OnReceive(size_t length);
    void OnDisconnected(uint64_t generation, DisType reason, const std::string& text);
    void Pause(uint64_t generation);
    void Resume();
    // A paused connection has no read that could report its end: report it now.
    void EndPaused();
    void closeLocked();
    bool isCurrent(uint64_t generation) const { return generation == generation_.load(); }

    std::shared_ptr<engine::TcpClient> outStream;
    // Reads fill its read area (MAX_READ bytes); the receive accumulator
    // waits in front of it.
    ReceiveBuffer byteBuffer;
    mutable std::mutex clientLock_;  // client, outStream, starting a connection, queueing connection events
    std::mutex streamLock_;          // completing and re-arming reads; byteBuffer
    // Each connection attempt gets a new generation. A completion of an
    // older connection still reports its end but leaves the buffers and the
    // current connection alone.
    std::atomic<uint64_t> generation_{0};
    std::atomic<uint64_t> pausedGeneration_{0};  // 0: reading or not connected
    std::atomic<bool> removed_{false};
    std::atomic<SocketFailure> lastFailure_{SocketFailure::None};
    size_t queueLimit_ = 0;                  // taken from AppConst at each connect
    std::function<void()> beforeFirstRead_;  // guarded by clientLock_
    // All connections of this client complete in one sequence.
    std::shared_ptr<engine::IoSequence> sequence_;
};

}  // namespace GameWork
