// How completion threads reach a manager: they hold the link, take its lock
// (the manager's own lock) and find no owner once the manager is gone, so a
// late completion never touches a destroyed object.
#pragma once

#include <memory>
#include <mutex>

namespace GameWork {

template <class T>
class CompletionLink {
public:
    explicit CompletionLink(T* owner) : owner_(owner) {}

    static std::shared_ptr<CompletionLink> make(T* owner) { return std::make_shared<CompletionLink>(owner); }

    // Runs fn(owner) under the lock, unless the owner is gone.
    template <class F>
    void with(F&& fn) {
        std::lock_guard lock(mutex_);
        if (owner_) fn(*owner_);
    }
    void Detach() {
        std::lock_guard lock(mutex_);
        owner_ = nullptr;
    }
    std::recursive_mutex& mutex() { return mutex_; }

private:
    std::recursive_mutex mutex_;
    T* owner_;
};

}  // namespace GameWork
