// A download request: its kind, its parameters ([0] URL, [1] target file)
// and the completion handler that DownloadThread::AddEvent attaches.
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
};
