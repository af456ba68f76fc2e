// Weak handle to a scene object: reads as none once the object is destroyed
// (immediately or at the end of the frame), never dangles.
#pragma once

#include <cstddef>
#include <memory>

#include "engine/core/LifeToken.h"

namespace engine {

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) : ptr_(object), life_(object ? object->lifeToken() : nullptr) {}
    template <class U>
    Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.get())) {}

    T* get() const { return alive() ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return alive(); }
    bool alive() const { return life_ && life_->alive.load(std::memory_order_acquire); }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }

    friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> life_;
};

}  // namespace engine
