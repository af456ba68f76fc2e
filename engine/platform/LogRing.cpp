/*
 * Keeps the newest log lines in memory, within a line limit and a byte limit. Lines arrive through
 * append, called directly or by the log listener, are cleaned into records and queued, and the
 * oldest are shed once a limit is passed. A reader can compare version() without taking the lock
 * and call snapshot() when it has changed. The mutex in Store guards the queue and its counters,
 * while the limits are written only in the constructor.
 */
#include "engine/platform/LogRing.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>

namespace engine {

struct LogRing::Store {
    std::mutex mutex;
    std::deque<LogRecordPtr> records;
    // Sum of text.size() over the records held; whatever adds or removes a record must adjust it,
    // because eviction goes by it.
    size_t bytes = 0;
    uint64_t dropped = 0;
    // clear() leaves this alone, so sequence numbers do not repeat within a ring.
    uint64_t nextSeq = 1;
    std::atomic<uint64_t> version{0};
    size_t capacity;
    size_t maxTotalBytes;

    void append(LogLevel level, std::string_view text) {
        auto record = std::make_shared<LogRecord>();
        record->level = level;
        // Cleaned before the lock is taken, so a long line does not hold up other threads.
        record->text = LogRing::clean(text);
        std::lock_guard lock(mutex);
        // Numbered under the same lock as the push, which keeps the queue in seq order.
        record->seq = nextSeq++;
        bytes += record->text.size();
        records.push_back(std::move(record));
        // The newest line always stays, whatever its size.
        while (records.size() > 1 && (records.size() > capacity || bytes > maxTotalBytes)) {
            bytes -= records.front()->text.size();
            records.pop_front();
            ++dropped;
        }
        version.fetch_add(1, std::memory_order_release);
    }
};

LogRing::LogRing(size_t capacity, size_t maxTotalBytes) : store_(std::make_shared<Store>()) {
    store_->capacity = capacity ? capacity : 1;
    store_->maxTotalBytes = maxTotalBytes;
}

LogRing::~LogRing() { listen(false); }

LogRing& LogRing::global() {
    static LogRing* ring = [] {
        // Never destroyed: threads may still log while the process exits.
        auto* r = new LogRing();
        r->listen(true);
        return r;
    }();
    return *ring;
}

// A listener_ of 0 means not listening, so repeating a call with the same value does nothing.
void LogRing::listen(bool on) {
    if (on && !listener_)
        listener_ = Log::addListener([store = store_](const LogEntry& e) { store->append(e.level, e.text); });
    else if (!on && listener_) {
        Log::removeListener(listener_);
        listener_ = 0;
    }
}

void LogRing::append(LogLevel level, std::string_view text) { store_->append(level, text); }

void LogRing::clear() {
    std::lock_guard lock(store_->mutex);
    store_->records.clear();
    store_->bytes = 0;
    store_->dropped = 0;
    store_->version.fetch_add(1, std::memory_order_release);
}

LogRing::Snapshot LogRing::snapshot() const {
    Snapshot s;
    std::lock_guard lock(store_->mutex);
    // Copies pointers, not text; the shared records outlive later eviction or clear().
    s.records.assign(store_->records.begin(), store_->records.end());
    s.dropped = store_->dropped;
    // The level is used as an index, so its numeric value must stay below the size of counts.
    for (const auto& r : s.records) ++s.counts[static_cast<size_t>(r->level)];
    return s;
}

uint64_t LogRing::version() const { return store_->version.load(std::memory_order_acquire); }
size_t LogRing::capacity() const { return store_->capacity; }

std::string LogRing::clean(std::string_view s, size_t maxBytes) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(std::min(s.size(), maxBytes) + 32);
    size_t i = 0;
    while (i < s.size()) {
        // Printable ASCII, most of every line, goes over in runs.
        size_t run = i;
        while (run < s.size() && static_cast<unsigned char>(s[run]) >= 0x20 &&
               static_cast<unsigned char>(s[run]) < 0x7F)
            ++run;
        if (run > i) {
            // Cuts the run to the room left: with maxBytes 10, an empty out and 15 plain bytes, 10
            // are copied and the note says 5 bytes cut. The note itself comes on top of maxBytes.
            if (out.size() + (run - i) > maxBytes) run = i + (maxBytes - out.size());
            out.append(s, i, run - i);
            i = run;
            if (i < s.size() && out.size() >= maxBytes) {
                out += " … (" + std::to_string(s.size() - i) + " bytes cut)";
                break;
            }
            continue;
        }
        const unsigned char c = s[i];
        // The lead byte's high bits give the sequence length, 0 meaning it cannot start one. For
        // E2 82 AC, n is 3 and cp grows from 0x2 to 0x82 to 0x20AC.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = n > 0 && i + n <= s.size();
        char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; ok && k < n; ++k) {
            const unsigned char d = s[i + k];
            if ((d >> 6) != 2) ok = false;
            else cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are invalid too.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the two-byte minimum of 0x80, so it is refused.
        if (ok && (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (ok && cp == '\r') {  // the CR of a "\r\n" line end
            ++i;
            continue;
        }
        const bool control = ok && (cp < 0x20 || cp == 0x7F) && cp != '\n' && cp != '\t';
        const std::string_view piece = ok && !control ? s.substr(i, n) : kReplacement;
        if (out.size() + piece.size() > maxBytes) {
            out += " … (" + std::to_string(s.size() - i) + " bytes cut)";
            break;
        }
        out += piece;
        // A bad sequence advances by one byte only, so a valid character right after a broken lead
        // byte is still read.
        i += ok ? n : 1;
    }
    return out;
}

}  // namespace engine
