/*
 * Sends each log line to stderr, to an optional file and to registered listeners, all held in one
 * shared state behind a mutex. The three level functions go through write, which does the output
 * under the lock and then calls a copy of the listener table. LogCapture is such a listener: it
 * collects entries in a store with its own lock, and its queries work on a snapshot of that store.
 */
#include "engine/platform/Log.h"

#include <cstdio>
#include <fstream>
#include <map>

namespace engine {

namespace {
struct LogState {
    std::mutex mutex;
    bool console = true;
    std::ofstream file;
    std::map<int, Log::Listener> listeners;
    int nextId = 1;
};

// Built on first use, so code that logs during static initialisation finds it ready.
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::info(const std::string& text) { write(LogLevel::Info, text); }
void Log::warning(const std::string& text) { write(LogLevel::Warning, text); }
void Log::error(const std::string& text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, const std::string& text) {
    LogState& s = state();
    std::map<int, Listener> listeners;
    {
        std::lock_guard lock(s.mutex);
        if (s.console) std::fprintf(stderr, "[%s] %s\n", logLevelName(level), text.c_str());
        // Flushed after each line, so the file is up to date even if the process dies right
        // afterwards.
        if (s.file.is_open()) s.file << "[" << logLevelName(level) << "] " << text << "\n" << std::flush;
        // The copy lets listeners be added or removed while others run. It also means a listener
        // can still be called shortly after its removal.
        listeners = s.listeners;
    }
    // Listeners run outside the lock so they may log or take their own locks.
    const LogEntry entry{level, text};
    for (auto& [id, listener] : listeners) listener(entry);
}

bool Log::setFile(const std::string& path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // The old file is closed first, so if the new one cannot be opened, file logging stays off. An
    // empty path just closes it.
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

void Log::setConsole(bool enabled) {
    std::lock_guard lock(state().mutex);
    state().console = enabled;
}

int Log::addListener(Listener listener) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // Ids count up from 1 and are not reused, so a stale id cannot remove a newer listener.
    const int id = s.nextId++;
    s.listeners[id] = std::move(listener);
    return id;
}

void Log::removeListener(int id) {
    std::lock_guard lock(state().mutex);
    state().listeners.erase(id);
}

LogCapture::LogCapture() : store_(std::make_shared<Store>()) {
    // Captures the store and not this, because a call already under way may outlast the capture
    // object.
    id_ = Log::addListener([store = store_](const LogEntry& e) {
        std::lock_guard lock(store->mutex);
        store->entries.push_back(e);
    });
}

LogCapture::~LogCapture() { Log::removeListener(id_); }

std::vector<LogEntry> LogCapture::entries() const {
    std::lock_guard lock(store_->mutex);
    return store_->entries;
}

std::vector<std::string> LogCapture::lines(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& e : entries())
        if (e.level == level) out.push_back(e.text);
    return out;
}

bool LogCapture::contains(const std::string& fragment) const {
    for (auto& e : entries())
        if (e.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool LogCapture::contains(LogLevel level, const std::string& fragment) const { return count(level, fragment) > 0; }

// An empty fragment is found in any text, so it counts all entries of the level.
size_t LogCapture::count(LogLevel level, const std::string& fragment) const {
    size_t n = 0;
    for (auto& e : entries())
        if (e.level == level && e.text.find(fragment) != std::string::npos) ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard lock(store_->mutex);
    store_->entries.clear();
}

}  // namespace engine
