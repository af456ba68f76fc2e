/*
 * Keeps one process-wide record of how far the run has come, behind a single mutex. The start-up
 * and gameplay report into it, and Current() hands out a copy, so a reader on another thread can
 * use it after the lock is gone.
 */
#include "startup/RunOutcome.h"

#include <mutex>

#include "engine/core/Engine.h"

namespace GameWork {

namespace {
std::mutex& outcomeMutex() {
    static std::mutex m;
    return m;
}
RunOutcome::State& outcome() {
    static RunOutcome::State state;
    return state;
}
// A new run in the same process starts from nothing.
const bool resets = [] {
    engine::Engine::addRunResetHook([] {
        std::lock_guard lock(outcomeMutex());
        outcome() = {};
    });
    return true;
}();
}  // namespace

void RunOutcome::StartupStopped(const std::string& reason) {
    std::lock_guard lock(outcomeMutex());
    // Ignored once gameplay runs. An empty reason is replaced, because an empty startupFailure
    // means that nothing stopped.
    if (!outcome().gameplayRunning) outcome().startupFailure = reason.empty() ? "the start-up stopped" : reason;
}

void RunOutcome::StartupResumed() {
    std::lock_guard lock(outcomeMutex());
    outcome().startupFailure.clear();
}

void RunOutcome::GameplayStarted() {
    std::lock_guard lock(outcomeMutex());
    outcome().gameplayRunning = true;
    outcome().startupFailure.clear();
}

void RunOutcome::GameplayException(const std::string& message) {
    std::lock_guard lock(outcomeMutex());
    // An empty message is replaced too, or a later exception would count as the first.
    if (outcome().gameplayException.empty()) outcome().gameplayException = message.empty() ? "an exception" : message;
}

RunOutcome::State RunOutcome::Current() {
    std::lock_guard lock(outcomeMutex());
    return outcome();
}

}  // namespace GameWork
