// The web loader: one request by URL, served off the main thread.
//   file://PATH          (doubled slashes tolerated: file:///a//b)
//   jar:file://ARCHIVE!/PATH   (an entry of a zip archive, or ARCHIVE/PATH
//                               when ARCHIVE is a folder standing for it)
//   http:// and https://  through libcurl, certificates verified
// Poll isDone() (or co_await it in a frame task); then error(), bytes(), text().
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class WebRequest {
public:
    static std::shared_ptr<WebRequest> Get(const std::string& url);
    ~WebRequest();

    const std::string& url() const { return url_; }
    bool isDone() const { return done_.load(std::memory_order_acquire); }
    // Empty on success. Only meaningful once done.
    std::string error() const;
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
    static bool load(const std::string& url, std::vector<uint8_t>& out, std::string& error);

private:
    explicit WebRequest(std::string url);
    std::string url_;
    std::atomic<bool> done_{false};
    mutable std::mutex mutex_;
    std::string error_;
    std::vector<uint8_t> bytes_;
    std::thread worker_;
};

}  // namespace engine
