// A download request: its kind, its parameters ([0] URL, [1] target file)
// and the completion handler that DownloadThread::AddEvent attaches. Callers
// that check a body before it replaces its target also set the limits below.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "startup/NotiData.h"

using NotiHandler = std::function<void(const NotiData&)>;

class ThreadEvent {
public:
    std::string Key;
    NotiHandler func;
    std::vector<std::string> evParams;
    // A file longer than this fails the download (0: no limit).
    uint64_t maxBytes = 0;
    // A whole body stays in "<target>.part"; the caller checks it and moves it into place.
    bool keepPartial = false;
    // What the target should be (listed MD5 and size): a partial is resumed only for the same.
    std::string partIdentity;
};
