// The engine log: three levels, written to the console, to an optional file
// and to any listeners (capture sinks in tests, the in-game viewer). Every
// entry carries the monotonic seconds since the process started and its
// subsystem, the folder of the source that wrote it ("startup",
// "engine/web"; "gameplay" for gameplay code). The console and the file show
// entries at or above the chosen level, as text or as one JSON object a
// line; listeners see every entry. Thread-safe.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };
enum class LogFormat { Text, Json };

const char* logLevelName(LogLevel level);
std::optional<LogLevel> logLevelByName(std::string_view name);
std::optional<LogFormat> logFormatByName(std::string_view name);

struct LogEntry {
    LogLevel level;
    std::string text;
    double time = 0;        // seconds since the process started (monotonic)
    std::string subsystem;  // "startup", "engine/web", "gameplay", ...
    std::string tag;        // a kind a filter can tell apart ("timing"); usually empty
};

// The source file of a log call. Our own small form of std::source_location,
// which clang 14 (the fuzz builds) cannot compile against libstdc++ 12: the
// builtin in the default argument is evaluated where the caller's call stands.
struct LogSite {
    const char* fileName = "";
    static constexpr LogSite current(const char* file = __builtin_FILE()) { return LogSite{file}; }
    constexpr const char* file_name() const { return fileName; }
};

class Log {
public:
    using Where = LogSite;

    static void info(const std::string& text, Where where = Where::current());
    static void warning(const std::string& text, Where where = Where::current());
    static void error(const std::string& text, Where where = Where::current());
    static void write(LogLevel level, const std::string& text, Where where = Where::current());
    // A line with a tag, e.g. a timing figure the design logs at error level.
    static void tagged(LogLevel level, const std::string& tag, const std::string& text, Where where = Where::current());
    // An entry whose subsystem is given (text from gameplay code); the time is filled in.
    static void writeEntry(LogEntry entry);

    // Opens (appending) or closes the log file; false if it cannot be opened.
    static bool setFile(const std::string& path);
    static void setConsole(bool enabled);
    // What the console and the file show: entries at or above the level (default Info), in the format.
    static void setLevel(LogLevel level);
    static LogLevel level();
    static void setFormat(LogFormat format);
    static LogFormat format();
    static bool shows(LogLevel level);
    // One line of the current format, without the line end.
    static std::string formatLine(const LogEntry& entry);
    static std::string formatLine(const LogEntry& entry, LogFormat format);

    // Seconds since the process started, on the clock the entries use.
    static double now();
    // The folder of a source file relative to the project ("" outside it).
    static std::string subsystemOf(std::string_view file);

    using Listener = std::function<void(const LogEntry&)>;
    static int addListener(Listener listener);
    static void removeListener(int id);
};

// A listener that is removed when this goes, on every return of its scope.
class ScopedLogListener {
public:
    ScopedLogListener() = default;
    explicit ScopedLogListener(Log::Listener listener) : id_(Log::addListener(std::move(listener))) {}
    ~ScopedLogListener() {
        if (id_) Log::removeListener(id_);
    }
    ScopedLogListener(const ScopedLogListener&) = delete;
    ScopedLogListener& operator=(const ScopedLogListener&) = delete;
    explicit operator bool() const { return id_ != 0; }

private:
    int id_ = 0;
};

// Captures every line written while it lives; for tests and the player.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> entries() const;
    std::vector<std::string> lines(LogLevel level) const;
    bool contains(const std::string& fragment) const;
    bool contains(LogLevel level, const std::string& fragment) const;
    size_t count(LogLevel level, const std::string& fragment) const;
    void clear();

private:
    // Shared with the listener, which may still run on another thread as this dies.
    struct Store {
        std::mutex mutex;
        std::vector<LogEntry> entries;
    };
    std::shared_ptr<Store> store_;
    int id_;
};

}  // namespace engine
