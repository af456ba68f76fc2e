/*
 * Gives static access to the frame times of the current engine and offers the same functions to
 * gameplay code. The getters read the engine's TimeState on every call and keep nothing here, so
 * an engine must be current. setTimeScale brings its argument into range before handing it to the
 * engine.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "engine/reflect/ClassDB.h"

namespace engine {

float Time::deltaTime() { return Engine::current().time().deltaTime; }
float Time::unscaledDeltaTime() { return Engine::current().time().unscaledDeltaTime; }
// The total is kept as a double and narrowed only on the way out. From 131072 seconds (about 36
// hours) neighbouring floats are 1/64 s apart, so differences between two readings grow coarse.
float Time::time() { return static_cast<float>(Engine::current().time().time); }
float Time::unscaledTime() { return static_cast<float>(Engine::current().time().unscaledTime); }
float Time::timeScale() { return Engine::current().time().timeScale; }
void Time::setTimeScale(float scale) {
    // Written as a negated range test so that NaN, which fails every comparison, lands in this
    // branch as well.
    if (!(scale >= 0 && scale <= 100)) {
        Log::warning("Time.timeScale is out of range. Needs to be between 0 and 100.");
        // Clamping cannot bring NaN into range, so it becomes normal speed. Otherwise the nearest
        // bound is used: -2 gives 0, 250 gives 100.
        scale = std::isnan(scale) ? 1.0f : std::clamp(scale, 0.0f, 100.0f);
    }
    Engine::current().setTimeScale(scale);
}
int64_t Time::frameCount() { return Engine::current().time().frameCount; }
float Time::realtimeSinceStartup() { return static_cast<float>(Engine::current().realtimeSinceStartup()); }

namespace {
// Engine.Time of gameplay code: frame time, all static.
struct TimeMembers {
    static void bindMembers(ClassBinder<TimeMembers>& b) {
        b.staticMethod("get_deltaTime", &Time::deltaTime)
            .doc("Seconds the last frame took, scaled by timeScale.")
            .bind();
        b.staticMethod("get_unscaledDeltaTime", &Time::unscaledDeltaTime)
            .doc("Seconds the last frame took, timeScale aside.")
            .bind();
        b.staticMethod("get_time", &Time::time).doc("Seconds since the start, scaled by timeScale.").bind();
        b.staticMethod("get_unscaledTime", &Time::unscaledTime).doc("Seconds since the start, timeScale aside.").bind();
        b.staticMethod("get_timeScale", &Time::timeScale)
            .doc("How fast scaled time passes; 1 is real time, 0 pauses.")
            .bind();
        b.staticMethod("set_timeScale", &Time::setTimeScale)
            .doc("Sets how fast scaled time passes; 1 is real time, 0 pauses.")
            .args("scale")
            .bind();
        b.staticMethod("get_frameCount", &Time::frameCount).doc("Frames since the start.").bind();
        b.staticMethod("get_realtimeSinceStartup", &Time::realtimeSinceStartup)
            .doc("Real seconds since the application started.")
            .bind();
    }
};
}  // namespace

NH_REGISTER_CLASS(TimeMembers, "Engine.Time", void);

}  // namespace engine
