/*
 * Turns log calls into LogEntry values and hands them to publish(), which writes to stderr and the
 * file and then calls the listeners. write() and tagged() stamp the time and derive the subsystem
 * from the caller's source path, while writeEntry() keeps the subsystem it is given. The sinks,
 * level, format and listener table sit in one LogState behind one mutex. LogCapture is a listener
 * that collects entries in a separate store with its own lock.
 */
#include "engine/platform/Log.h"

#include <chrono>
#include <cstdio>
#include <cmath>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

namespace engine {

namespace {
using Clock = std::chrono::steady_clock;
// A function-local static, so a log call made from another file's static initialiser still finds a
// valid start time, whatever the initialisation order.
Clock::time_point startTime() {
    static const Clock::time_point start = Clock::now();
    return start;
}
// Taken during static initialisation, before main, so "since start" is since the process began.
[[maybe_unused]] const Clock::time_point kStartAtLoad = startTime();

struct LogState {
    std::mutex mutex;
    bool console = true;
    LogLevel level = LogLevel::Info;
    LogFormat format = LogFormat::Text;
    std::ofstream file;
    std::map<int, Log::Listener> listeners;
    int nextId = 1;
};

// Built on first use for the same reason as startTime(): logging may begin before main.
LogState& state() {
    static LogState s;
    return s;
}

// The project root as this file was named to the compiler (absolute, relative under ccache, or
// empty when compiled from the root); none when the name does not end as expected.
const std::optional<std::string>& projectRoot() {
    static const std::optional<std::string> root = []() -> std::optional<std::string> {
        // If the compiler was given /src/app/engine/platform/Log.cpp, the root is "/src/app/",
        // with its trailing slash kept so that the rest of a path starts at a folder name.
        const std::string_view self = LogSite::current().file_name();
        const std::string_view tail = "engine/platform/Log.cpp";
        if (!self.ends_with(tail)) return std::nullopt;
        return std::string(self.substr(0, self.size() - tail.size()));
    }();
    return root;
}

void publish(LogEntry entry) {
    LogState& s = state();
    std::map<int, Log::Listener> listeners;
    {
        std::lock_guard lock(s.mutex);
        if ((s.console || s.file.is_open()) && entry.level >= s.level) {
            // The overload with an explicit format is needed here: the other one calls format(),
            // which locks the mutex already held, and std::mutex is not recursive.
            const std::string line = Log::formatLine(entry, s.format);
            if (s.console) std::fprintf(stderr, "%s\n", line.c_str());
            // Flushed on each line so that the last entries are not left in the stream's buffer if
            // the process dies.
            if (s.file.is_open()) s.file << line << "\n" << std::flush;
        }
        // Iterating over a copy lets a listener add or remove listeners during the loop. One
        // removed meanwhile may still receive this entry.
        listeners = s.listeners;
    }
    // Listeners run outside the lock so they may log or take their own locks.
    for (auto& [id, listener] : listeners) listener(entry);
}
}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

std::optional<LogLevel> logLevelByName(std::string_view name) {
    // Searches through logLevelName() so the two directions cannot drift apart. The match is
    // exact, so "Info" is not found.
    for (LogLevel level : {LogLevel::Info, LogLevel::Warning, LogLevel::Error})
        if (name == logLevelName(level)) return level;
    return std::nullopt;
}

std::optional<LogFormat> logFormatByName(std::string_view name) {
    if (name == "text") return LogFormat::Text;
    if (name == "json") return LogFormat::Json;
    return std::nullopt;
}

double Log::now() { return std::chrono::duration<double>(Clock::now() - startTime()).count(); }

std::string Log::subsystemOf(std::string_view file) {
    const auto& root = projectRoot();
    if (!root || !file.starts_with(*root)) return "";
    // Every path starts with an empty root, so absolute paths and those leading out through ".."
    // have to be refused separately.
    if (root->empty() && (file.starts_with('/') || file.starts_with(".."))) return "";
    file.remove_prefix(root->size());
    // With the root "/src/app/", the file /src/app/engine/web/Page.cpp gives "engine/web"; a file
    // directly in the root gives "".
    const size_t slash = file.rfind('/');
    return slash == std::string_view::npos ? "" : std::string(file.substr(0, slash));
}

void Log::info(const std::string& text, Where where) { write(LogLevel::Info, text, where); }
void Log::warning(const std::string& text, Where where) { write(LogLevel::Warning, text, where); }
void Log::error(const std::string& text, Where where) { write(LogLevel::Error, text, where); }

void Log::write(LogLevel level, const std::string& text, Where where) {
    publish({level, text, now(), subsystemOf(where.file_name()), ""});
}

void Log::tagged(LogLevel level, const std::string& tag, const std::string& text, Where where) {
    publish({level, text, now(), subsystemOf(where.file_name()), tag});
}

void Log::writeEntry(LogEntry entry) {
    // Replaces whatever time the caller put in the entry.
    entry.time = now();
    publish(std::move(entry));
}

std::string Log::formatLine(const LogEntry& e) { return formatLine(e, format()); }

std::string Log::formatLine(const LogEntry& e, LogFormat format) {
    if (format == LogFormat::Json) {
        // Field order is fixed (ordered_json) so lines read the same in every tool.
        nlohmann::ordered_json line{
            {"time", std::round(e.time * 1000) / 1000}, {"level", logLevelName(e.level)}, {"subsystem", e.subsystem}};
        if (!e.tag.empty()) line["tag"] = e.tag;
        line["message"] = e.text;
        // The replace handler swaps invalid UTF-8 for the replacement character, where the default
        // handler would throw out of the log call. Indent -1 and the escaping of line ends in
        // strings keep the object on one line.
        return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }
    char time[32];
    // Pads the time to eight characters so the columns line up: 12.3456 becomes "  12.346", and a
    // whole line reads "  12.346 engine/web (timing) [info] done".
    std::snprintf(time, sizeof time, "%8.3f", e.time);
    std::string line = time;
    line += ' ';
    line += e.subsystem.empty() ? "-" : e.subsystem;
    if (!e.tag.empty()) line += " (" + e.tag + ")";
    line += " [";
    line += logLevelName(e.level);
    line += "] ";
    line += e.text;
    return line;
}

bool Log::setFile(const std::string& path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // The old file is closed before the new one is tried, so a failed open leaves the log without
    // a file. An empty path just closes.
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

void Log::setConsole(bool enabled) {
    std::lock_guard lock(state().mutex);
    state().console = enabled;
}

void Log::setLevel(LogLevel level) {
    std::lock_guard lock(state().mutex);
    state().level = level;
}

LogLevel Log::level() {
    std::lock_guard lock(state().mutex);
    return state().level;
}

void Log::setFormat(LogFormat format) {
    std::lock_guard lock(state().mutex);
    state().format = format;
}

LogFormat Log::format() {
    std::lock_guard lock(state().mutex);
    return state().format;
}

bool Log::shows(LogLevel level) { return level >= Log::level(); }

int Log::addListener(Listener listener) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // Ids start at 1, which leaves 0 free to mean "no listener", as ScopedLogListener uses it.
    const int id = s.nextId++;
    s.listeners[id] = std::move(listener);
    return id;
}

void Log::removeListener(int id) {
    std::lock_guard lock(state().mutex);
    state().listeners.erase(id);
}

LogCapture::LogCapture() : store_(std::make_shared<Store>()) {
    // Captures the shared pointer, not this, because publish() may call its copy of the listener
    // after the destructor has removed the original.
    id_ = Log::addListener([store = store_](const LogEntry& e) {
        std::lock_guard lock(store->mutex);
        store->entries.push_back(e);
    });
}

LogCapture::~LogCapture() { Log::removeListener(id_); }

std::vector<LogEntry> LogCapture::entries() const {
    std::lock_guard lock(store_->mutex);
    // Returns a copy, so the searches below work on a snapshot and do not hold the lock while they
    // compare text.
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

// Counts entries, not occurrences: a text holding the fragment twice adds one. An empty fragment
// matches every entry of the level.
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
