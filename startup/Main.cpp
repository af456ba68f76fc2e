/*
 * Start resets the timer and initialises the SDK, then Update adds up frame times and starts the
 * facade once.
 */
#include "startup/Main.h"

#include "engine/core/Time.h"
#include "startup/AppFacade.h"
#include "startup/AttributionSdk.h"
#include "util/Util.h"

namespace GameWork {

void Main::Start() {
    init = false;
    time = 0;
    Util::SetScreenOrientation(true);
    AttributionSdk::Init(AttributionSdk::ConfiguredKey(), AttributionSdk::AppId);
}

void Main::Update() {
    time += engine::Time::deltaTime();
    if (time > 0.2f && !init) {
        // Set before the call, so later frames cannot start it again.
        init = true;
        AppFacade::Instance()->StartUp();
    }
}

void Main::bindMembers(engine::ClassBinder<Main>&) {}

NH_REGISTER_CLASS(Main, "GameWork.Main", engine::Behaviour);

}  // namespace GameWork
