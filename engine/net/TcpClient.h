// One TCP client connection with asynchronous connect, read and write whose
// completions run on the engine's I/O threads. Operations on one connection
// are serialised; writes are queued and leave whole and in order. The object
// stays alive while an operation is outstanding, so callers may drop it at
// any time. No asio types leak out of this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct IpAddress {
    std::string text;  // numeric form
    bool v6 = false;
};

// Completions of all clients made with one sequence run one at a time, in
// the order they were queued: the end of an old connection is reported
// before anything of a newer one.
struct IoSequence;

class TcpClient : public std::enable_shared_from_this<TcpClient> {
public:
    // error is empty on success.
    using Completion = std::function<void(const std::string& error)>;
    // eof: the peer closed the connection (bytes is 0 then).
    using ReadCompletion = std::function<void(size_t bytes, bool eof, const std::string& error)>;

    // Resolves a host name or numeric address; throws std::runtime_error with
    // the resolver's message when the name is unknown.
    static std::vector<IpAddress> Resolve(const std::string& host);
    static std::shared_ptr<IoSequence> NewSequence();
    // A closed client for one address family; throws std::runtime_error.
    static std::shared_ptr<TcpClient> Create(bool v6, std::shared_ptr<IoSequence> sequence = nullptr);
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Socket options, applied to every socket this client opens. The time-outs
    // bound blocking calls only; asynchronous reads and writes wait as long as
    // the connection lives.
    void SetSendTimeout(int milliseconds);
    void SetReceiveTimeout(int milliseconds);
    void SetNoDelay(bool on);

    // Tries the addresses of this client's family in turn.
    void BeginConnect(const std::vector<IpAddress>& addresses, int port, Completion done);
    bool Connected() const;
    // One read of up to size bytes into buffer, which must outlive the read.
    void BeginRead(uint8_t* buffer, size_t size, ReadCompletion done);
    void BeginWrite(std::vector<uint8_t> bytes, Completion done);
    // Closes the socket; outstanding operations complete with an error.
    void Close();

private:
    struct Impl;
    TcpClient(bool v6, std::shared_ptr<IoSequence> sequence);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
