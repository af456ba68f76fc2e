// The engine log: three levels, written to the console (with the level), to
// an optional file and to any capture sinks (tests read those). Thread-safe.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* logLevelName(LogLevel level);

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void info(const std::string& text);
    static void warning(const std::string& text);
    static void error(const std::string& text);
    static void write(LogLevel level, const std::string& text);

    // Opens (appending) or closes the log file; false if it cannot be opened.
    static bool setFile(const std::string& path);
    static void setConsole(bool enabled);

    using Listener = std::function<void(const LogEntry&)>;
    static int addListener(Listener listener);
    static void removeListener(int id);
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
