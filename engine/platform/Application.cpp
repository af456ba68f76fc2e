/*
 * Answers application and screen calls by forwarding them to Engine::current(), so a result
 * belongs to whichever engine is current at the time of the call. Screen writes straight into that
 * engine's ScreenState, and its getters read the same fields back. The vibration count is the one
 * value kept here, outside the engine, and a run reset hook sets it back to zero. ScreenMembers
 * registers the Screen functions as "Engine.Screen" for gameplay code.
 */
#include "engine/platform/Application.h"

#include "engine/reflect/ClassDB.h"

#include <algorithm>

#include "engine/platform/Log.h"

namespace engine {

RuntimePlatform Application::platform() { return Engine::current().profile().platform; }
bool Application::isMobilePlatform() { return Engine::current().profile().isMobile; }
bool Application::isEditor() { return Engine::current().profile().isEditor; }
std::string Application::dataPath() { return Engine::current().options().appDataPath; }
std::string Application::persistentDataPath() { return Engine::current().options().persistentDataPath; }

std::string Application::streamingAssetsPath() {
    const std::string dir = dataPath();
    switch (platform()) {
        case RuntimePlatform::Android:
            return "jar:file://" + dir + "!/assets";
        case RuntimePlatform::IPhonePlayer:
            return dir + "/Raw";
        default:
            return dir + "/StreamingAssets";
    }
}

int Application::targetFrameRate() { return Engine::current().targetFrameRate(); }
void Application::setTargetFrameRate(int fps) { Engine::current().setTargetFrameRate(fps); }
NetworkReachability Application::internetReachability() { return Engine::current().reachability(); }
void Application::Quit(int exitCode) { Engine::current().requestQuit(exitCode); }
void Application::OpenURL(const std::string& url) { Engine::current().openUrl(url); }
const std::vector<std::string>& Application::commandLineArgs() { return Engine::current().options().commandLine; }

namespace {
int vibrations = 0;
// Initialising this constant is what registers the hook; the comma operator drops the call's
// result and yields true. Without the hook the count would carry over from one run to the next in
// the same process.
[[maybe_unused]] const bool vibrationReset = (Engine::addRunResetHook([] { vibrations = 0; }), true);
}  // namespace

void Handheld::Vibrate() {
    ++vibrations;
    Log::info("Handheld.Vibrate");
}
int Handheld::vibrationCount() { return vibrations; }

int Screen::width() { return Engine::current().screen().width; }
int Screen::height() { return Engine::current().screen().height; }
bool Screen::fullScreen() { return Engine::current().screen().fullScreen; }

// Stores the size as given and leaves the orientation field alone, so the two are brought into
// line only by a later setOrientation().
void Screen::SetResolution(int width, int height, bool fullScreen) {
    ScreenState& s = Engine::current().screen();
    s.width = width;
    s.height = height;
    s.fullScreen = fullScreen;
}

ScreenOrientation Screen::orientation() { return Engine::current().screen().orientation; }

void Screen::setOrientation(ScreenOrientation orientation) {
    ScreenState& s = Engine::current().screen();
    s.orientation = orientation;
    // A headless screen turns with the device.
    const bool portrait =
        orientation == ScreenOrientation::Portrait || orientation == ScreenOrientation::PortraitUpsideDown;
    // Both sides are read before either is written, and sorting them makes a repeated call
    // harmless: 1920x1080 set to portrait becomes 1080x1920 and stays so when portrait is set
    // again. Any orientation other than the two portrait ones puts the long side across.
    const int longSide = std::max(s.width, s.height), shortSide = std::min(s.width, s.height);
    s.width = portrait ? shortSide : longSide;
    s.height = portrait ? longSide : shortSide;
}

int Screen::sleepTimeout() { return Engine::current().screen().sleepTimeout; }
void Screen::setSleepTimeout(int timeout) { Engine::current().screen().sleepTimeout = timeout; }

namespace {
// Engine.Screen of gameplay code.
struct ScreenMembers {
    static void bindMembers(ClassBinder<ScreenMembers>& b) {
        // Width, height and full screen are bound with getters alone; gameplay code changes them
        // through SetResolution, which sets all three together.
        b.staticMethod("get_width", &Screen::width).doc("The screen's width in pixels.").bind();
        b.staticMethod("get_height", &Screen::height).doc("The screen's height in pixels.").bind();
        b.staticMethod("get_fullScreen", &Screen::fullScreen).doc("Whether the application runs full screen.").bind();
        b.staticMethod("SetResolution", &Screen::SetResolution)
            .doc("Sets the screen size in pixels and full screen.")
            .args("width", "height", "fullScreen")
            .bind();
        b.staticMethod("get_orientation", &Screen::orientation).doc("The screen's orientation.").bind();
        b.staticMethod("set_orientation", &Screen::setOrientation)
            .doc("Sets the screen's orientation.")
            .args("orientation")
            .bind();
        b.staticMethod("get_sleepTimeout", &Screen::sleepTimeout)
            .doc("Seconds without input before the screen sleeps; -1 (NeverSleep) never.")
            .bind();
        b.staticMethod("set_sleepTimeout", &Screen::setSleepTimeout)
            .doc("Sets the seconds without input before the screen sleeps; -1 (NeverSleep) never.")
            .args("timeout")
            .bind();
    }
};
}  // namespace

NH_REGISTER_CLASS(ScreenMembers, "Engine.Screen", void);

}  // namespace engine
