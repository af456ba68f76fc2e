// The application as the shell sees it: platform, paths, frame rate,
// reachability, quit and URL requests. Static facade over the current engine.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"

namespace engine {

class Application {
public:
    static RuntimePlatform platform();
    static bool isMobilePlatform();
    static bool isEditor();
    // The installed application's own data (on Android the package itself).
    static std::string dataPath();
    static std::string persistentDataPath();
    // Packaged assets: DIR/StreamingAssets on desktops and editors,
    // "jar:file://DIR!/assets" on Android, DIR/Raw on iOS.
    static std::string streamingAssetsPath();
    static int targetFrameRate();
    static void setTargetFrameRate(int fps);
    static NetworkReachability internetReachability();
    // Headless: recorded and logged; the frame loop stops after the frame.
    static void Quit(int exitCode = 0);
    static void OpenURL(const std::string& url);
    // The player's command line, program name first (empty when embedded).
    static const std::vector<std::string>& commandLineArgs();
};

// Device functions of phones. Headless: recorded and logged.
class Handheld {
public:
    static void Vibrate();
    // Vibrations requested in this run (for tests and the log).
    static int vibrationCount();
};

class Screen {
public:
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;

    static int width();
    static int height();
    static bool fullScreen();
    static void SetResolution(int width, int height, bool fullScreen);
    static ScreenOrientation orientation();
    static void setOrientation(ScreenOrientation orientation);
    static int sleepTimeout();
    static void setSleepTimeout(int timeout);
};

}  // namespace engine
