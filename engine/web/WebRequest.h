// The web loader: one request by URL, served off the main thread.
//   file://PATH          (doubled slashes tolerated: file:///a//b)
//   jar:file://ARCHIVE!/PATH   (an entry of a zip archive, or ARCHIVE/PATH
//                               when ARCHIVE is a folder standing for it)
//   http:// and https://  through libcurl, under the process's HttpPolicy
// Poll isDone() (or co_await it in a frame task); then error(), bytes(), text().
// A body larger than the request's limit fails the request; Abort() (and the
// destructor) end a transfer in progress within about a second.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class WebRequest {
public:
    // maxBytes: the most body bytes accepted, 0 for no limit.
    static std::shared_ptr<WebRequest> Get(const std::string& url, uint64_t maxBytes = 0);
    ~WebRequest();

    const std::string& url() const { return url_; }
    bool isDone() const { return done_.load(std::memory_order_acquire); }
    // Empty on success. Only meaningful once done.
    std::string error() const;
    // The request failed because its body was larger than its limit.
    bool tooLarge() const { return tooLarge_.load(); }
    // Ends the request: a transfer in progress stops, the request fails as aborted.
    void Abort() { aborted_.store(true); }
    const std::vector<uint8_t>& bytes() const;
    std::string text() const;
    // Blocks until done (tools and tests; frame code polls instead).
    void wait() const;
    // Drops the received bytes (the request's memory is released early).
    void Dispose();

    // Fixed-step runs (the player's --fast): local requests (file://,
    // jar:file://) are read inside Get, so they are done before the next
    // frame and the same inputs give the same frames. Off: every request is
    // served on its own thread, as on a device.
    static void setLocalRequestsInline(bool inlineLocal);
    static bool localRequestsInline();

    // Reads a URL synchronously; used by the background thread, and by tests.
    static bool load(const std::string& url, std::vector<uint8_t>& out, std::string& error, uint64_t maxBytes = 0,
                     const std::atomic<bool>* abort = nullptr, std::atomic<bool>* tooLarge = nullptr);

private:
    explicit WebRequest(std::string url);
    std::string url_;
    uint64_t maxBytes_ = 0;
    std::atomic<bool> done_{false};
    std::atomic<bool> aborted_{false};
    std::atomic<bool> tooLarge_{false};
    mutable std::mutex mutex_;
    std::string error_;
    std::vector<uint8_t> bytes_;
    std::thread worker_;
};

}  // namespace engine
