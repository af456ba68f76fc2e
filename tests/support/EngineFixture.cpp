/*
 * Gives tests a temporary folder, repeatable random content and a headless engine whose error log
 * is checked. startEngine() builds the engine over folders inside dir_, runUntil() steps it
 * against a wall-clock limit, and checkErrorLines() compares the captured errors with the
 * fragments the test declared. The engine must be gone before the final check, so that lines
 * written during its shutdown are counted too.
 */
#include "tests/support/EngineFixture.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace testsupport {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    const auto base = fs::temp_directory_path();
    for (;;) {
        path_ = base / ("nh-test-" + std::to_string(rd()));
        // create_directory returns false when the folder already exists, so a name in use leads to
        // another draw and two tests do not share a folder. Other failures throw.
        if (fs::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    fs::remove_all(path_, ec);
}

void writeFile(const fs::path& path, const std::string& content) {
    // A bare file name has an empty parent path, and there is nothing to create for it.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string randomBytes(size_t n, unsigned seed) {
    // The standard fixes mt19937's output for a given seed, so the same n and seed give the same
    // bytes in every run.
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen());
    return s;
}

std::string withChangedRuns(std::string s, int runs, size_t run, unsigned seed) {
    std::mt19937 gen(seed);
    // The length stays the same. s must be longer than run: with 1000 bytes and a run of 100,
    // starts fall in 0 to 899. Runs may overlap, and seed + i gives each its own content.
    for (int i = 0; i < runs; ++i) s.replace(gen() % (s.size() - run), run, randomBytes(run, seed + i));
    return s;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened reads as an empty string.
    s << in.rdbuf();
    return s.str();
}

std::string sourceDir() { return NH_SOURCE_DIR; }
std::string binaryDir() { return NH_BINARY_DIR; }

void EngineTest::startEngine(EngineConfig config) {
    // Ends the old engine before the new one opens the same folders. Those folders are kept, so a
    // second start in one test finds the data the first one left.
    engine_.reset();
    engine::EngineOptions options;
    options.profile = engine::PlatformProfile::of(config.platform);
    options.appDataPath = (dir_ / "app").string();
    options.persistentDataPath = (dir_ / "data").string();
    fs::create_directories(options.appDataPath);
    fs::create_directories(options.persistentDataPath);
    options.scenesDir = config.scenesDir.empty() ? sourceDir() + "/app/scenes" : config.scenesDir;
    options.settingsFile = (dir_ / "settings.json").string();
    options.reachability = config.reachability;
    options.clock = std::make_unique<engine::FixedStepClock>(config.step);
    options.audio = config.audio;
    options.commandLine = config.commandLine;
    engine_ = std::make_unique<engine::Engine>(std::move(options));
}

void EngineTest::checkErrorLines() {
    const std::vector<std::string> errors = log_.lines(engine::LogLevel::Error);
    // A skipped test may have stopped anywhere; its lines prove nothing.
    if (!IsSkipped()) {
        // ADD_FAILURE does not stop the test, so each undeclared line is reported. One declared
        // fragment may cover several lines.
        for (const std::string& line : errors) {
            auto matches = [&](const std::string& f) { return line.find(f) != std::string::npos; };
            const bool declared = std::any_of(expectedErrors_.begin(), expectedErrors_.end(), matches) ||
                                  std::any_of(allowedErrors_.begin(), allowedErrors_.end(), matches);
            if (!declared) ADD_FAILURE() << "unexpected error log line: " << line;
        }
        for (const std::string& fragment : expectedErrors_) {
            const bool seen = std::any_of(errors.begin(), errors.end(),
                                          [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
            if (!seen) ADD_FAILURE() << "expected error log line never written: " << fragment;
        }
    }
    // allowedErrors_ is kept, so its tolerance lasts through later checks in the same test, while
    // expected fragments have to be declared again.
    expectedErrors_.clear();
    log_.clear();
}

bool EngineTest::runUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        // Time is looked at only after done() has failed and between steps: a condition that
        // already holds returns true without a step, and one long step can overrun the limit.
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine_->step();
        // Gives other threads and processes real time to work, since the engine's own clock
        // advances by fixed steps.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace testsupport
