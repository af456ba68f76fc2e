// What a run has reached, for the exit status of headless runs: whether the
// start-up stopped on a failure before gameplay (the update screen's tip or
// the hot-fix load), whether gameplay is running, and the first gameplay
// exception that escaped an entry call. The screen and its tips behave as
// they always do; this only records. Main thread, except Current().
#pragma once

#include <string>

namespace GameWork {

class RunOutcome {
public:
    struct State {
        bool gameplayRunning = false;
        std::string startupFailure;     // empty unless the start-up stands on a failure
        std::string gameplayException;  // the first one
    };

    static void StartupStopped(const std::string& reason);
    // A retry began (the tip's OK): the start-up is under way again.
    static void StartupResumed();
    static void GameplayStarted();
    static void GameplayException(const std::string& message);
    static State Current();
};

}  // namespace GameWork
