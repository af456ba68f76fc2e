// A fresh headless engine per test, with fixed frame steps and a log capture.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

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

struct EngineConfig {
    double step = 0.1;
    engine::RuntimePlatform platform = engine::RuntimePlatform::LinuxPlayer;
    std::string scenesDir;  // default: the project's app/scenes
    std::optional<engine::NetworkReachability> reachability = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    engine::AudioOptions audio;  // headless mixing; set outFile to keep the mix
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { startEngine({}); }
    void TearDown() override { engine_.reset(); }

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
    std::unique_ptr<engine::Engine> engine_;
};

// Paths of the build (tools, compiled assemblies) and the sources.
std::string sourceDir();
std::string binaryDir();

}  // namespace testsupport
