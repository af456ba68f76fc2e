/*
 * Holds the last failure as a kind and a reason behind one mutex. Set() writes the two under one
 * lock, and the getters return copies, so the display can read while the main thread writes.
 */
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
UpdateFailureKind& failureKind() {
    static UpdateFailureKind kind = UpdateFailureKind::None;
    return kind;
}
// A new run in the same process starts without a reason.
const bool resets = [] {
    engine::Engine::addRunResetHook([] { UpdateFailure::Clear(); });
    return true;
}();
}  // namespace

void UpdateFailure::Set(UpdateFailureKind kind, const std::string& reason) {
    std::lock_guard lock(failureMutex());
    failureKind() = kind;
    failureReason() = reason;
}

// Takes no lock of its own: Set() locks the mutex, which is not recursive, so locking here as well
// would deadlock.
void UpdateFailure::Clear() { Set(UpdateFailureKind::None, ""); }

UpdateFailureKind UpdateFailure::Kind() {
    std::lock_guard lock(failureMutex());
    return failureKind();
}

std::string UpdateFailure::Reason() {
    std::lock_guard lock(failureMutex());
    return failureReason();
}

}  // namespace GameWork
