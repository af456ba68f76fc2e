/*
 * Runs a TCP connection on the shared I/O context, with a strand putting the handlers of one
 * sequence in single file. The Begin calls move their work onto that strand, where the write queue
 * and the read hand-over are used without a lock; two atomic flags carry the connection's state to
 * other threads. Handlers hold a shared_ptr to the client, which keeps its socket and queued bytes
 * alive until they have run. Connect walks the addresses one by one, reads try the socket directly
 * before waiting, and writes go out one at a time.
 */
#include "engine/net/TcpClient.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <optional>
#include <stdexcept>

#include "engine/net/IoService.h"

namespace engine {

using asio::ip::tcp;

// Copies of a strand refer to the same queue, so clients holding one sequence have handlers that
// never overlap, even though several threads run the context.
struct IoSequence {
    asio::strand<asio::io_context::executor_type> strand = asio::make_strand(IoService::context());
};

struct TcpClient::Impl {
    Impl(bool v6, std::shared_ptr<IoSequence> seq)
        : sequence(seq ? std::move(seq) : std::make_shared<IoSequence>()),
          strand(sequence->strand),
          socket(strand),
          v6(v6) {}

    std::shared_ptr<IoSequence> sequence;
    asio::strand<asio::io_context::executor_type> strand;
    tcp::socket socket;
    bool v6;
    int sendTimeoutMs = 0;
    int receiveTimeoutMs = 0;
    bool noDelay = false;
    // Atomic because Connected and Close may run on a caller's thread while handlers run on the
    // strand.
    std::atomic<bool> connected{false};
    std::atomic<bool> closed{false};

    struct PendingWrite {
        std::vector<uint8_t> bytes;
        Completion done;
    };
    std::deque<PendingWrite> writes;  // strand only; the front is being written

    // A read to start, asked for while the previous one completed (strand only).
    struct NextRead {
        uint8_t* buffer;
        size_t size;
        ReadCompletion done;
    };
    static constexpr int kInlineReads = 16;
    // Set while a read's completion runs, so that BeginRead parks its request in nextRead instead
    // of starting it inside that call.
    bool completingRead = false;
    std::optional<NextRead> nextRead;
    static void startRead(const std::shared_ptr<TcpClient>& self, NextRead read);
    // Runs the read's completion; true when it asked for the next read, which
    // is then in `read`.
    bool finishRead(NextRead& read, const asio::error_code& ec, size_t n);

    static void connectAttempt(const std::shared_ptr<TcpClient>& self,
                               const std::shared_ptr<std::vector<tcp::endpoint>>& endpoints, size_t index,
                               const std::string& lastError, Completion done);
    static void writeFront(const std::shared_ptr<TcpClient>& self);

    void open() {
        asio::error_code ec;
        socket.open(v6 ? tcp::v6() : tcp::v4(), ec);
        if (ec) throw std::runtime_error(ec.message());
        applyOptions();
    }

    void applyOptions() {
        const int fd = socket.native_handle();
        auto timeout = [fd](int option, int ms) {
            // Zero or less leaves the option untouched; 2500 ms becomes 2 s and 500000 us.
            if (ms <= 0) return;
            timeval tv{ms / 1000, (ms % 1000) * 1000};
            ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
        };
        timeout(SO_SNDTIMEO, sendTimeoutMs);
        timeout(SO_RCVTIMEO, receiveTimeoutMs);
        asio::error_code ec;
        socket.set_option(tcp::no_delay(noDelay), ec);
    }
};

std::vector<IpAddress> TcpClient::Resolve(const std::string& host) {
    tcp::resolver resolver(IoService::context());
    asio::error_code ec;
    auto results = resolver.resolve(host, "", ec);
    if (ec) throw std::runtime_error(ec.message());
    std::vector<IpAddress> out;
    for (const auto& entry : results) {
        const auto address = entry.endpoint().address();
        out.push_back({address.to_string(), address.is_v6()});
    }
    return out;
}

std::shared_ptr<IoSequence> TcpClient::NewSequence() { return std::make_shared<IoSequence>(); }

std::shared_ptr<TcpClient> TcpClient::Create(bool v6, std::shared_ptr<IoSequence> sequence) {
    std::shared_ptr<TcpClient> client(new TcpClient(v6, std::move(sequence)));
    client->impl_->open();
    return client;
}

TcpClient::TcpClient(bool v6, std::shared_ptr<IoSequence> sequence)
    : impl_(std::make_unique<Impl>(v6, std::move(sequence))) {}

// Pending handlers own a reference, so none is left by now; the error_code overload keeps close
// from throwing in a destructor.
TcpClient::~TcpClient() {
    asio::error_code ec;
    impl_->socket.close(ec);
}

void TcpClient::SetSendTimeout(int milliseconds) {
    impl_->sendTimeoutMs = milliseconds;
    impl_->applyOptions();
}
void TcpClient::SetReceiveTimeout(int milliseconds) {
    impl_->receiveTimeoutMs = milliseconds;
    impl_->applyOptions();
}
void TcpClient::SetNoDelay(bool on) {
    impl_->noDelay = on;
    impl_->applyOptions();
}

bool TcpClient::Connected() const { return impl_->connected && !impl_->closed; }

void TcpClient::BeginConnect(const std::vector<IpAddress>& addresses, int port, Completion done) {
    auto endpoints = std::make_shared<std::vector<tcp::endpoint>>();
    for (const auto& a : addresses) {
        asio::error_code ec;
        auto address = asio::ip::make_address(a.text, ec);
        // Unparsable addresses and those of the other family are dropped; if none remain,
        // connectAttempt passes an error to the completion.
        if (!ec && address.is_v6() == impl_->v6) endpoints->emplace_back(address, static_cast<unsigned short>(port));
    }
    auto self = shared_from_this();
    asio::post(impl_->strand, [self, endpoints, done = std::move(done)]() mutable {
        Impl::connectAttempt(self, endpoints, 0, "", std::move(done));
    });
}

// Tries the endpoint at index and, on failure, calls itself with the next. With three failing
// endpoints, the call with index 3 ends the chain and reports the error of the last attempt.
void TcpClient::Impl::connectAttempt(const std::shared_ptr<TcpClient>& self,
                                     const std::shared_ptr<std::vector<tcp::endpoint>>& endpoints, size_t index,
                                     const std::string& lastError, Completion done) {
    Impl& impl = *self->impl_;
    if (impl.closed) return done("Operation canceled");
    if (index >= endpoints->size())
        return done(lastError.empty() ? std::string("No address of the socket's family") : lastError);
    if (index > 0) {
        // Each later attempt needs a fresh socket with the same options.
        asio::error_code ignored;
        impl.socket.close(ignored);
        try {
            impl.open();
        } catch (const std::exception& e) {
            return done(e.what());
        }
    }
    impl.socket.async_connect(
        (*endpoints)[index], asio::bind_executor(impl.strand, [self, endpoints, index, done = std::move(done)](
                                                                  const asio::error_code& ec) mutable {
            // A Close during the attempt counts as a failure even when the connect succeeded; the
            // next call then sees closed and reports the cancellation.
            if (!ec && !self->impl_->closed) {
                self->impl_->connected = true;
                return done("");
            }
            connectAttempt(self, endpoints, index + 1, ec ? ec.message() : std::string("Operation canceled"),
                           std::move(done));
        }));
}

void TcpClient::BeginRead(uint8_t* buffer, size_t size, ReadCompletion done) {
    Impl& impl = *impl_;
    // Asked for by the completion of this client's read: it starts once that
    // returns, on this thread.
    if (impl.strand.running_in_this_thread() && impl.completingRead) {
        // There is a single slot, so a completion may ask for one further read.
        impl.nextRead = Impl::NextRead{buffer, size, std::move(done)};
        return;
    }
    auto self = shared_from_this();
    // dispatch runs at once when the caller is already on the strand, so done can run before
    // BeginRead returns.
    asio::dispatch(impl.strand, [self, buffer, size, done = std::move(done)]() mutable {
        Impl::startRead(self, {buffer, size, std::move(done)});
    });
}

// Alternates recv and finishRead as long as completions ask for more, and falls back to an
// asynchronous wait when nothing is ready or after 16 direct reads.
void TcpClient::Impl::startRead(const std::shared_ptr<TcpClient>& self, NextRead read) {
    Impl& impl = *self->impl_;
    // Bytes already waiting are read at once: a read that goes through the
    // I/O threads' queue costs a thread wake-up, which at full speed costs
    // more than the read. A few in a row, then the queue, so that writes and
    // closes of this sequence get their turn.
    for (int inlineReads = 0; inlineReads < kInlineReads; ++inlineReads) {
        // A recv of size 0 also returns 0 and would look like the end of the stream, so empty
        // reads take the asynchronous path, as do reads on a closed client.
        if (read.size == 0 || impl.closed || !impl.socket.is_open()) break;
        // MSG_DONTWAIT makes just this call non-blocking, so the I/O thread does not sleep here.
        const ssize_t n = ::recv(impl.socket.native_handle(), read.buffer, read.size, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
        asio::error_code ec;
        if (n == 0) ec = asio::error::eof;
        else if (n < 0) ec = asio::error_code(errno, asio::error::get_system_category());
        if (!impl.finishRead(read, ec, n > 0 ? static_cast<size_t>(n) : 0)) return;
    }
    auto buffer = asio::buffer(read.buffer, read.size);
    impl.socket.async_read_some(
        buffer,
        asio::bind_executor(impl.strand, [self, read = std::move(read)](const asio::error_code& ec, size_t n) mutable {
            if (self->impl_->finishRead(read, ec, n)) startRead(self, std::move(read));
        }));
}

// Handing the next read back to the caller's loop, rather than recursing, keeps the stack flat
// over a run of direct reads. End of stream leaves connected as it is; other errors clear it.
bool TcpClient::Impl::finishRead(NextRead& read, const asio::error_code& ec, size_t n) {
    ReadCompletion done = std::move(read.done);
    completingRead = true;
    if (ec == asio::error::eof) {
        done(0, true, "");
    } else if (ec) {
        connected = false;
        done(n, false, ec.message());
    } else {
        done(n, false, "");
    }
    completingRead = false;
    if (!nextRead) return false;
    read = std::move(*nextRead);
    nextRead.reset();
    return true;
}

void TcpClient::BeginWrite(std::vector<uint8_t> bytes, Completion done) {
    auto self = shared_from_this();
    // post, unlike dispatch, never runs the handler inside this call. A write asked for by a
    // write's completion therefore joins the queue after that handler has finished with it, and no
    // two writes run at once.
    asio::post(impl_->strand, [self, bytes = std::move(bytes), done = std::move(done)]() mutable {
        Impl& impl = *self->impl_;
        impl.writes.push_back({std::move(bytes), std::move(done)});
        if (impl.writes.size() == 1) Impl::writeFront(self);  // else the running write picks it up
    });
}

// async_write goes on until the whole front entry is sent or fails, so the entry stays in the
// deque until then; push_back leaves references to it valid. After a failure the remaining entries
// are still tried, and each reports its own result.
void TcpClient::Impl::writeFront(const std::shared_ptr<TcpClient>& self) {
    Impl& impl = *self->impl_;
    asio::async_write(impl.socket, asio::buffer(impl.writes.front().bytes),
                      asio::bind_executor(impl.strand, [self](const asio::error_code& ec, size_t) {
                          Impl& impl = *self->impl_;
                          Completion finished = std::move(impl.writes.front().done);
                          impl.writes.pop_front();
                          if (finished) finished(ec ? ec.message() : std::string());
                          if (!impl.writes.empty()) writeFront(self);
                      }));
}

void TcpClient::Close() {
    // The flags change at once on the caller's thread, so Connected turns false before the socket
    // is closed on the strand.
    impl_->closed = true;
    impl_->connected = false;
    auto self = shared_from_this();
    // Closing cancels the outstanding operations at once, so their
    // completions are queued ahead of anything started later.
    asio::post(impl_->strand, [self] {
        asio::error_code ec;
        self->impl_->socket.close(ec);
    });
}

}  // namespace engine
