// HTTP(S) downloads straight into files: libcurl's multi interface on one
// I/O thread, completion handlers on a small pool of completion threads
// (handlers may run at the same time). Transfers follow the process's
// HttpPolicy (certificates always verified, stall rule); a pool may name its
// own CA bundle. No file content passes through memory beyond libcurl's own
// buffers.
//
// A body goes into the target's partial (PartialDownload), never through the
// target's name. A partial left by an earlier transfer is resumed with a range
// request guarded by If-Range with its recorded validator, or, when the server
// gave none, with a plain range as long as the partial was started for the same
// identity (PartialIdentity); a whole answer (200) starts it over, so nothing
// is appended twice.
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
    long status = 0;                // HTTP status, 0 when no response arrived
    uint64_t bytes = 0;             // body bytes written by this transfer
    uint64_t resumedFrom = 0;       // bytes of the partial the body continued (0: a whole body)
    bool tooLarge = false;          // the file grew beyond maxBytes; the partial was dropped
    std::string error;              // empty on success
    bool withoutValidator = false;  // the body continued a partial on its identity alone
};

struct HttpDownloadOptions {
    uint64_t maxBytes = 0;     // a file longer than this fails the download (0: no limit)
    bool keepPartial = false;  // a whole body stays in the partial for the caller to check and commit
    // What the file should be (see PartialIdentity); a partial of another identity is dropped.
    std::string identity;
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

    // Starts a download of url into file (its folder must exist): the body is
    // written into file's partial and, unless keepPartial, renamed over file
    // once it arrived whole. False with error set when the URL cannot be used;
    // then the handler is never called. Otherwise the handler is called exactly
    // once, also when the target cannot be written (a link, a folder, a
    // missing folder) or another transfer is writing into it.
    bool download(const std::string& url, const std::string& file, Handler handler, std::string* error = nullptr);
    bool download(const std::string& url, const std::string& file, const HttpDownloadOptions& options, Handler handler,
                  std::string* error = nullptr);

    // Body bytes written by every transfer of every pool of the process so far (progress displays).
    static uint64_t bytesReceived();

    // Transfers started and not yet handed to their handler.
    size_t inFlight() const;
    // Blocks until every started transfer's handler has returned (tests, tools).
    void waitIdle() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
