// The liveness flag an object shares with its weak handles, apart from
// Object so that a handle's holder needs only this.
#pragma once

#include <atomic>

namespace engine {

struct LifeToken {
    std::atomic<bool> alive{true};
};

}  // namespace engine
