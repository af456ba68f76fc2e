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
        case RuntimePlatform::Android:
            return "Android";
        case RuntimePlatform::IPhonePlayer:
            return "IOS";
        case RuntimePlatform::OSXPlayer:
            return "MacOS";
        case RuntimePlatform::WindowsPlayer:
            return "Windows";
        case RuntimePlatform::WindowsEditor:
            return "WindowsEditor";
        case RuntimePlatform::OSXEditor:
            return "MacOSEditor";
        default:
            return "Unknow";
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
    DebuggerPort = DefaultDebuggerPort;
}

namespace {
// Static members for the script domain's reflection path.
struct AppConstBinding {
    static void bindMembers(engine::ClassBinder<AppConstBinding>& b) {
        b.staticField("OpenDebugTools", &AppConst::OpenDebugTools)
            .doc("Build switch: the test resources and the debug tools.")
            .bind();
        b.staticField("DebugMode", &AppConst::DebugMode).doc("Build switch: debug mode.").bind();
        b.staticField("UpdateMode", &AppConst::UpdateMode)
            .doc("Build switch: resources are updated from the update server.")
            .bind();
        b.staticField("SubpackageMode", &AppConst::SubpackageMode)
            .doc("Build switch: the package holds only part of the resources.")
            .bind();
        b.staticField("UserId", &AppConst::UserId).doc("The player's user id.").bind();
        b.staticField("SocketPort", &AppConst::SocketPort).doc("The game server's port, set by gameplay code.").bind();
        b.staticField("SocketAddress", &AppConst::SocketAddress)
            .doc("The game server's host, set by gameplay code.")
            .bind();
        b.staticField("version", &AppConst::version).doc("The version text shown on the start-up screen.").bind();
        b.staticField("AppState", &AppConst::AppState)
            .doc("1 when this build is newer than the one the server reviews (the test resources then).")
            .bind();
        b.staticField("WebResState", &AppConst::WebResState).doc("1 when the test resources are used, else 0.").bind();
        b.staticField("ServerAppVersion", &AppConst::ServerAppVersion)
            .doc("The newest application version on the server.")
            .bind();
        b.staticField("UpdateAppAddress", &AppConst::UpdateAppAddress)
            .doc("Where the newest application can be downloaded.")
            .bind();
        b.staticField("SeverResVersion", &AppConst::SeverResVersion).doc("The resource version on the server.").bind();
        b.constant("TimerInterval", AppConst::TimerInterval).doc("The timer interval in seconds.").bind();
        b.constant("GameFrameRate", AppConst::GameFrameRate).doc("The frame rate the game runs at.").bind();
        b.constant("AppName", AppConst::AppName).doc("The application's name, also its data folder.").bind();
        b.constant("AppPrefix", AppConst::AppPrefix).doc("The prefix of the application's names.").bind();
        b.constant("ExtName", AppConst::ExtName).doc("The file extension of bundles.").bind();
        b.constant("AssetDir", AppConst::AssetDir).doc("The folder of the packaged resources.").bind();
        b.constant("AppVersion", AppConst::AppVersion).doc("This build's application version.").bind();
        b.staticMethod("get_FrameworkRoot", &AppConst::FrameworkRoot).doc("The application's data folder.").bind();
        b.staticMethod("get_WebUrl", &AppConst::WebUrl)
            .doc("The update server's address of the resources in use.")
            .bind();
        b.staticMethod("get_ServerVersionAddress", &AppConst::ServerVersionAddress)
            .doc("The update server's address of the version file.")
            .bind();
        b.staticMethod("get_Platform", &AppConst::Platform)
            .doc("The platform's name (\"Android\", \"IOS\", ...).")
            .bind();
    }
};
}  // namespace

NH_REGISTER_CLASS(AppConstBinding, "GameWork.AppConst", void);

}  // namespace GameWork
