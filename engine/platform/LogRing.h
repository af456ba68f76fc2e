// The last lines of the engine log, kept for the in-game log viewer: a
// bounded ring (by lines and by bytes; the oldest go first and are counted),
// fed by a log listener from any thread. It reads only the level and the
// text of each line. Lines are stored cleaned: invalid UTF-8 and control
// characters other than line feed and tab become U+FFFD, and a line longer
// than kMaxLineBytes is cut with a note of what was cut.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Log.h"

namespace engine {

struct LogRecord {
    uint64_t seq = 0;  // 1 for the first line the ring ever took
    LogLevel level = LogLevel::Info;
    std::string text;
};
using LogRecordPtr = std::shared_ptr<const LogRecord>;

class LogRing {
public:
    static constexpr size_t kDefaultCapacity = 5000;
    static constexpr size_t kMaxLineBytes = 16 * 1024;
    static constexpr size_t kMaxTotalBytes = 8u << 20;

    explicit LogRing(size_t capacity = kDefaultCapacity, size_t maxTotalBytes = kMaxTotalBytes);
    ~LogRing();
    LogRing(const LogRing&) = delete;
    LogRing& operator=(const LogRing&) = delete;

    // The process's ring, listening to the log from its first use on.
    static LogRing& global();

    // Starts or stops taking the engine log's lines.
    void listen(bool on);
    void append(LogLevel level, std::string_view text);
    void clear();

    struct Snapshot {
        std::vector<LogRecordPtr> records;  // oldest first
        uint64_t dropped = 0;
        std::array<size_t, 3> counts{};  // per level, of the lines held
    };
    Snapshot snapshot() const;
    // Lines taken so far; changes whenever the ring does (clear included).
    uint64_t version() const;
    size_t capacity() const;

    static std::string clean(std::string_view text, size_t maxBytes = kMaxLineBytes);

private:
    struct Store;
    // Shared with the listener, which may still run on another thread as the ring dies.
    std::shared_ptr<Store> store_;
    int listener_ = 0;
};

}  // namespace engine
