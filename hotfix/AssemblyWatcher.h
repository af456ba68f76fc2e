// Watches the folder the gameplay assembly was loaded from for a new build
// of it (inotify): HotFix_Project.dll and its symbols (.pdb, .mdb). A build
// is ready once the dll was closed after writing (or moved in) and none of
// the three changed for the settle time, so a compiler that writes the
// symbols after the dll is read whole. Polled from the main loop; never
// blocks. Development mode only: nothing else creates one.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace GameWork {

class AssemblyWatcher {
public:
    using Clock = std::chrono::steady_clock;
    struct Build {
        std::vector<uint8_t> image;
        std::vector<uint8_t> symbols;  // the .pdb, when it was written with this build
        Clock::time_point closedAt;    // when the dll was last closed after writing
    };

    explicit AssemblyWatcher(std::string folder, std::chrono::milliseconds settle = std::chrono::milliseconds(40));
    ~AssemblyWatcher();
    AssemblyWatcher(const AssemblyWatcher&) = delete;
    AssemblyWatcher& operator=(const AssemblyWatcher&) = delete;

    bool watching() const { return fd_ >= 0; }
    const std::string& folder() const { return folder_; }
    // The new build once it is ready, else nothing.
    std::optional<Build> Poll();

private:
    std::string folder_;
    std::chrono::milliseconds settle_;
    int fd_ = -1;
    bool pending_ = false;         // the dll was written since the last build
    bool symbolsWritten_ = false;  // and the .pdb too
    Clock::time_point closedAt_{};
    Clock::time_point lastChange_{};
};

}  // namespace GameWork
