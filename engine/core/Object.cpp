/*
 * Numbers objects atomically from 1 and ends their life token on destruction.
 */
#include "engine/core/Object.h"

namespace engine {

namespace {
std::atomic<int64_t> nextInstanceId{1};
}

Object::Object() : life_(std::make_shared<LifeToken>()), id_(nextInstanceId++) {}

Object::~Object() { markDestroyed(); }

}  // namespace engine
