// A fresh headless engine per test, with fixed frame steps and a log capture.
// An error line fails the test unless the test declared it with expectError;
// a declared error that never came fails it too.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"

namespace testsupport {

// A temporary folder removed when it goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& path, const std::string& content);
std::string readFile(const std::filesystem::path& path);
// n bytes from a seeded generator: content nothing compresses.
std::string randomBytes(size_t n, unsigned seed);
// s with a few runs of `run` bytes replaced by new random ones, as a changed asset.
std::string withChangedRuns(std::string s, int runs, size_t run, unsigned seed);

struct EngineConfig {
    double step = 0.1;
    engine::RuntimePlatform platform = engine::RuntimePlatform::LinuxPlayer;
    std::string scenesDir;  // default: the project's app/scenes
    std::optional<engine::NetworkReachability> reachability = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    engine::AudioOptions audio;            // headless mixing; set outFile to keep the mix
    std::vector<std::string> commandLine;  // the player's arguments, program name first
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
#if defined(__SANITIZE_THREAD__)
        // Such builds do not start the CLI runtime; every attempt says so.
        allowError("the CLI runtime does not run in a ThreadSanitizer build");
#endif
        startEngine({});
    }
    void TearDown() override {
        engine_.reset();
        checkErrorLines();
    }

    // Declares an error line (containing fragment) that this test expects;
    // the check runs when the test ends, after the engine is gone.
    void expectError(const std::string& fragment) { expectedErrors_.push_back(fragment); }
    // Declares it and tells whether it has been written yet:
    // EXPECT_TRUE(expectedError("...")) where the line must come by then.
    bool expectedError(const std::string& fragment) {
        expectError(fragment);
        return log_.contains(engine::LogLevel::Error, fragment);
    }
    // The error lines so far, declared as expected: for tests that assert
    // the exact lines (EXPECT_EQ(errorLines(), ...)).
    std::vector<std::string> errorLines() {
        auto lines = log_.lines(engine::LogLevel::Error);
        for (const auto& l : lines) expectError(l);
        return lines;
    }
    // Tolerates an error line without requiring it: for lines a fixture's own
    // set-up or tear-down may cause (a test server stopping), not a test's subject.
    void allowError(const std::string& fragment) { allowedErrors_.push_back(fragment); }
    // Checks the error lines so far and forgets them (for tests that replace
    // the capture's contents half-way).
    void checkErrorLines();

    // Replaces the engine (ends the current run first).
    void startEngine(EngineConfig config);
    engine::Engine& engine() { return *engine_; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->step();
    }
    // Steps frames, sleeping a little between them, until done() holds or the
    // wall-clock time runs out; false on the time-out.
    bool runUntil(const std::function<bool()>& done, double seconds = 30);

    TempDir dir_;  // app data under dir_/app, persistent data under dir_/data
    engine::LogCapture log_;
    std::vector<std::string> expectedErrors_, allowedErrors_;
    std::unique_ptr<engine::Engine> engine_;
};

// Paths of the build (tools, compiled assemblies) and the sources.
std::string sourceDir();
std::string binaryDir();

}  // namespace testsupport
