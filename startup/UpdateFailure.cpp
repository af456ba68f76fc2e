#include "startup/UpdateFailure.h"

#include <mutex>

#include "engine/core/Engine.h"

namespace GameWork {

namespace {
std::mutex& failureMutex() {
    static std::mutex m;
    return m;
}
std::string& failureReason() {
    static std::string reason;
    return reason;
}
// A new run in the same process starts without a reason.
const bool resets = [] {
    engine::Engine::addRunResetHook([] { UpdateFailure::Clear(); });
    return true;
}();
}  // namespace

void UpdateFailure::Set(const std::string& reason) {
    std::lock_guard lock(failureMutex());
    failureReason() = reason;
}

void UpdateFailure::Clear() { Set(""); }

std::string UpdateFailure::Reason() {
    std::lock_guard lock(failureMutex());
    return failureReason();
}

}  // namespace GameWork
