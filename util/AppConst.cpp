#include "util/AppConst.h"

#include "engine/platform/Application.h"
#include "engine/reflect/ClassDB.h"

namespace GameWork {

using engine::Application;
using engine::RuntimePlatform;

std::string AppConst::FrameworkRoot() { return Application::dataPath() + "/" + AppName; }

std::string AppConst::WebUrl() {
    if (OpenDebugTools) return UpdateServerAddress + "norhavn/hotfix/test/android/";
    if (WebResState == 1) return UpdateServerAddress + "norhavn/hotfix/iptest/android/";
    return UpdateServerAddress + "norhavn/hotfix/toupdate/android/";
}

std::string AppConst::ServerVersionAddress() { return UpdateServerAddress + "norhavn/hotfix/unity-app-force-update"; }

std::string AppConst::Platform() {
    switch (Application::platform()) {
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::IPhonePlayer: return "IOS";
        case RuntimePlatform::OSXPlayer: return "MacOS";
        case RuntimePlatform::WindowsPlayer: return "Windows";
        case RuntimePlatform::WindowsEditor: return "WindowsEditor";
        case RuntimePlatform::OSXEditor: return "MacOSEditor";
        default: return "Unknow";
    }
}

void AppConst::ResetDefaults() {
    OpenDebugTools = DebugMode = UpdateMode = SubpackageMode = false;
    UserId.clear();
    SocketPort = 0;
    SocketAddress.clear();
    version = "v1.0.0";
    AppState = WebResState = ServerAppVersion = SeverResVersion = 0;
    UpdateAppAddress.clear();
    MaxListBytes = DefaultMaxListBytes;
    SocketQueueLimit = DefaultSocketQueueLimit;
}

namespace {
// Static members for the script domain's reflection path.
struct AppConstBinding {
    static void bindMembers(engine::ClassBinder<AppConstBinding>& b) {
        b.staticField("OpenDebugTools", &AppConst::OpenDebugTools).bind();
        b.staticField("DebugMode", &AppConst::DebugMode).bind();
        b.staticField("UpdateMode", &AppConst::UpdateMode).bind();
        b.staticField("SubpackageMode", &AppConst::SubpackageMode).bind();
        b.staticField("UserId", &AppConst::UserId).bind();
        b.staticField("SocketPort", &AppConst::SocketPort).bind();
        b.staticField("SocketAddress", &AppConst::SocketAddress).bind();
        b.staticField("version", &AppConst::version).bind();
        b.staticField("AppState", &AppConst::AppState).bind();
        b.staticField("WebResState", &AppConst::WebResState).bind();
        b.staticField("ServerAppVersion", &AppConst::ServerAppVersion).bind();
        b.staticField("UpdateAppAddress", &AppConst::UpdateAppAddress).bind();
        b.staticField("SeverResVersion", &AppConst::SeverResVersion).bind();
        b.constant("TimerInterval", AppConst::TimerInterval).bind();
        b.constant("GameFrameRate", AppConst::GameFrameRate).bind();
        b.constant("AppName", AppConst::AppName).bind();
        b.constant("AppPrefix", AppConst::AppPrefix).bind();
        b.constant("ExtName", AppConst::ExtName).bind();
        b.constant("AssetDir", AppConst::AssetDir).bind();
        b.constant("AppVersion", AppConst::AppVersion).bind();
        b.staticMethod("get_FrameworkRoot", &AppConst::FrameworkRoot).bind();
        b.staticMethod("get_WebUrl", &AppConst::WebUrl).bind();
        b.staticMethod("get_ServerVersionAddress", &AppConst::ServerVersionAddress).bind();
        b.staticMethod("get_Platform", &AppConst::Platform).bind();
    }
};
}  // namespace

NH_REGISTER_CLASS(AppConstBinding, "GameWork.AppConst", void);

}  // namespace GameWork
