// HTTP(S) downloads straight into files: libcurl's multi interface on one
// I/O thread, completion handlers on a small pool of completion threads
// (handlers may run at the same time). Transfers follow the process's
// HttpPolicy (certificates always verified, stall rule); a pool may name its
// own CA bundle. No file content passes
// through memory beyond libcurl's own buffers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

struct HttpTransferResult {
    std::string url;
    std::string file;
    bool ok = false;
    bool cancelled = false;
    long status = 0;         // HTTP status, 0 when no response arrived
    uint64_t bytes = 0;      // body bytes written
    std::string error;       // empty on success
};

struct HttpDownloadOptions {
    uint64_t maxBytes = 0;  // a file longer than this fails the download (0: no limit)
};

class HttpTransferPool {
public:
    using Handler = std::function<void(const HttpTransferResult&)>;

    // The process-wide pool, started on first use.
    static HttpTransferPool& shared();

    explicit HttpTransferPool(int completionThreads = 0);  // 0: from the core count
    ~HttpTransferPool();
    HttpTransferPool(const HttpTransferPool&) = delete;
    HttpTransferPool& operator=(const HttpTransferPool&) = delete;

    // Limit of simultaneous connections per server (applies to new transfers).
    void setMaxConnectionsPerHost(int limit);
    int maxConnectionsPerHost() const;
    // Extra CA bundle for this pool's transfers ("" = the HttpPolicy's).
    void setCaFile(const std::string& path);

    // Starts a download of url into file (created or truncated; its folder
    // must exist). False with error set when it cannot be started; then the
    // handler is never called. Otherwise the handler is called exactly once.
    bool download(const std::string& url, const std::string& file, Handler handler, std::string* error = nullptr);
    bool download(const std::string& url, const std::string& file, const HttpDownloadOptions& options, Handler handler,
                  std::string* error = nullptr);

    // Transfers started and not yet handed to their handler.
    size_t inFlight() const;
    // Blocks until every started transfer's handler has returned (tests, tools).
    void waitIdle() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
