/*
 * Checks what a captured log entry carries, how an entry becomes a console line, and which entries
 * the console level lets through. Entries written through Log reach a LogCapture that the test
 * created beforehand, and the test reads them back from it. The formatting test needs no capture,
 * because it hands finished entries straight to formatLine. The console level and format outlive a
 * single test, so the test that changes the level holds a ConsoleSettings object.
 */
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"

namespace {

using engine::Log;
using engine::LogEntry;
using engine::LogLevel;

// Restores the console's level and format whatever a test set.
struct ConsoleSettings {
    // Both initialisers read the live settings, so an instance must be declared before the test
    // changes anything.
    LogLevel level = Log::level();
    engine::LogFormat format = Log::format();
    ~ConsoleSettings() {
        Log::setLevel(level);
        Log::setFormat(format);
    }
};

TEST(LogTest, EntriesCarryTheirTimeSubsystemAndTag) {
    engine::LogCapture capture;
    const double before = Log::now();
    Log::info("first");
    // Sleeps 5 ms while the check below asks for 4 ms, which leaves a margin for clock rounding.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Log::tagged(LogLevel::Error, "timing", "took 00:00:01");
    // The time is given as 0, yet the check below expects it no earlier than the entry before:
    // writeEntry stamps such an entry itself but keeps its subsystem.
    Log::writeEntry({LogLevel::Warning, "from gameplay", 0, "gameplay", ""});
    const auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].subsystem, "tests/engine");
    EXPECT_EQ(entries[0].tag, "");
    EXPECT_GE(entries[0].time, before);
    EXPECT_GE(entries[1].time, entries[0].time + 0.004);
    EXPECT_EQ(entries[1].level, LogLevel::Error);
    EXPECT_EQ(entries[1].tag, "timing");
    EXPECT_EQ(entries[2].subsystem, "gameplay");
    EXPECT_GE(entries[2].time, entries[1].time);

    EXPECT_EQ(Log::subsystemOf("/elsewhere/usr/include/x.h"), "");
}

TEST(LogTest, LinesAreTextOrOneJsonObjectEach) {
    const LogEntry plain{LogLevel::Info, "Initialize OK!!!", 1.5, "startup", ""};
    EXPECT_EQ(Log::formatLine(plain, engine::LogFormat::Text), "   1.500 startup [info] Initialize OK!!!");
    const LogEntry timing{LogLevel::Error, "下载用时间:00:00:01", 62.25, "startup", "timing"};
    EXPECT_EQ(Log::formatLine(timing, engine::LogFormat::Text),
              "  62.250 startup (timing) [error] 下载用时间:00:00:01");

    // Quotes, line ends and bytes that are not UTF-8 still give one valid JSON line.
    const LogEntry odd{LogLevel::Warning, "a \"b\"\nc \xff", 0.0004, "engine/web", ""};
    for (const LogEntry* entry : {&plain, &timing, &odd}) {
        const LogEntry& e = *entry;
        const std::string line = Log::formatLine(e, engine::LogFormat::Json);
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        const auto j = nlohmann::json::parse(line);
        // JSON times are rounded to whole milliseconds, so 0.0004 s comes out as 0.
        EXPECT_DOUBLE_EQ(j.at("time").get<double>(), std::round(e.time * 1000) / 1000) << line;
        EXPECT_EQ(j.at("level"), engine::logLevelName(e.level));
        EXPECT_EQ(j.at("subsystem"), e.subsystem);
        EXPECT_EQ(j.contains("tag"), !e.tag.empty());
        // The bad byte in this entry's message is replaced, so the text differs from the input and
        // is compared separately below.
        if (entry != &odd) {
            EXPECT_EQ(j.at("message"), e.text);
        }
    }
    EXPECT_EQ(nlohmann::json::parse(Log::formatLine(timing, engine::LogFormat::Json)).at("tag"), "timing");
    EXPECT_EQ(nlohmann::json::parse(Log::formatLine(odd, engine::LogFormat::Json)).at("message"),
              "a \"b\"\nc \xef\xbf\xbd");
}

TEST(LogTest, TheLevelFiltersTheConsoleButListenersSeeEverything) {
    ConsoleSettings keep;
    engine::LogCapture capture;
    Log::setLevel(LogLevel::Error);
    EXPECT_FALSE(Log::shows(LogLevel::Info));
    EXPECT_FALSE(Log::shows(LogLevel::Warning));
    EXPECT_TRUE(Log::shows(LogLevel::Error));
    Log::info("quiet on the console");
    EXPECT_TRUE(capture.contains(LogLevel::Info, "quiet on the console"));

    EXPECT_EQ(engine::logLevelByName("warning"), LogLevel::Warning);
    EXPECT_EQ(engine::logLevelByName("debug"), std::nullopt);
    EXPECT_EQ(engine::logFormatByName("json"), engine::LogFormat::Json);
    EXPECT_EQ(engine::logFormatByName("xml"), std::nullopt);
}

}  // namespace
