#include "startup/AttributionSdk.h"

#include <mutex>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"

namespace GameWork {

namespace {
std::mutex mutex;
std::string configuredKey;
bool initialised = false;
// Initialised once per run: a new engine run starts uninitialised.
const bool resetEachRun = (engine::Engine::addRunResetHook([] { AttributionSdk::Reset(); }), true);
}  // namespace

void AttributionSdk::Configure(const std::string& developerKey) {
    std::lock_guard lock(mutex);
    configuredKey = developerKey;
}

const std::string& AttributionSdk::ConfiguredKey() { return configuredKey; }

bool AttributionSdk::Init(const std::string& developerKey, const std::string& appId) {
    std::lock_guard lock(mutex);
    if (initialised) return false;
    if (developerKey.empty()) {
        engine::Log::warning("attribution: no developer key configured; statistics stay off");
        return false;
    }
    initialised = true;
    // The key is a credential: the log names the application only.
    engine::Log::info("attribution: initialised for " + appId);
    return true;
}

bool AttributionSdk::IsInitialised() {
    std::lock_guard lock(mutex);
    return initialised;
}

void AttributionSdk::Reset() {
    std::lock_guard lock(mutex);
    initialised = false;
}

}  // namespace GameWork
