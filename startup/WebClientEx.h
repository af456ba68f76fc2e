// One asynchronous HTTP download into a file, carrying its URL, target and
// completion handler along. The download keeps the client alive until its
// completion has been delivered, so callers may drop it right away.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "startup/ThreadEvent.h"

namespace GameWork {

struct AsyncCompletedEventArgs {
    bool Cancelled = false;
    bool ResumedWithoutValidator = false;
    std::string Error;  // empty on success
};

class WebClientEx : public std::enable_shared_from_this<WebClientEx> {
public:
    std::string url;
    std::string downFile;
    NotiHandler func;
    // Ride along like the fields above: see ThreadEvent.
    uint64_t maxBytes = 0;
    bool keepPartial = false;
    std::string partIdentity;

    // Called on a completion thread.
    std::function<void(WebClientEx& sender, const AsyncCompletedEventArgs& e)> DownloadFileCompleted;

    // Starts the download; false with error set when it cannot be started
    // (an unusable URL). A target that cannot be written completes as an error.
    bool DownloadFileAsync(const std::string& address, const std::string& fileName, std::string& error);
    void Dispose();
};

}  // namespace GameWork
