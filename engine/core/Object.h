// Base of everything that lives in a scene: a name and a liveness token that
// weak handles share, so a destroyed object reads as none everywhere at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/LifeToken.h"

namespace engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    bool isDestroyed() const { return !life_->alive.load(std::memory_order_acquire); }
    // Main-thread copy of the flag, without the indirection (the frame loop reads it).
    bool destroyedOnMainThread() const { return destroyed_; }
    int64_t instanceId() const { return id_; }
    const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

protected:
    friend class Engine;
    void markDestroyed() {
        destroyed_ = true;
        life_->alive.store(false, std::memory_order_release);
    }

private:
    std::string name_;
    std::shared_ptr<LifeToken> life_;
    int64_t id_;
    bool destroyed_ = false;
};

}  // namespace engine
