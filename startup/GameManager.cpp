#include "startup/GameManager.h"

#include <ctime>

#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "util/AppConst.h"
#include "startup/ThreadManager.h"
#include "startup/UpdatePanel.h"
#include "util/Util.h"

namespace GameWork {

using engine::Application;

namespace {
// The local date and time as the log shows it, e.g. "12/22/2026 6:33:47 PM".
std::string localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buffer[64];
    // Hours 0 and 12 both show as 12, told apart by AM and PM; 18 becomes 6.
    const int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
    // tm_mon counts from 0 and tm_year from 1900, so 11 and 126 print as 12 and 2026. Such a text
    // takes some 22 characters, well within the buffer.
    std::snprintf(buffer, sizeof buffer, "%d/%d/%d %d:%02d:%02d %s", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
                  hour12, tm.tm_min, tm.tm_sec, tm.tm_hour < 12 ? "AM" : "PM");
    return buffer;
}
}  // namespace

void GameManager::Awake() {
    BaseManager<GameManager>::Awake();
    Init();
}

void GameManager::Init() {
    engine::Screen::setSleepTimeout(engine::Screen::NeverSleep);
    Application::setTargetFrameRate(Application::isEditor() ? 2000 : AppConst::GameFrameRate);
    engine::Input::setMultiTouchEnabled(true);
    if (AppConst::DebugMode) {
        OnResourceInited();
        return;
    }
    CheckExtractResource();
}

void GameManager::OnResourceInited() {
    if (UpdatePanel* panel = UpdatePanel::Instance()) panel->SetVersionTitle("");
    OnInitialize();
}

void GameManager::OnInitialize() {
    Util::Log("Initialize OK!!!" + localNow());
    if (UpdatePanel* panel = UpdatePanel::Instance()) panel->SetProcess(80);
    if (ThreadManager* threads = ThreadMgr()) threads->CloseOhterTheard();
    StartCoroutine(LoadHotFixAssembly());
    Util::Log("initialize" + localNow());
    // Set once the coroutine has been handed over, so true does not by itself mean that
    // LoadHotFixAssembly has finished.
    initialize = true;
}

void GameManager::OnDestroy() {
    // Comes before the rest of the teardown: Detach waits for a completion that is running under
    // the lock on another thread, and later ones find no owner and do nothing.
    link_->Detach();
    BaseManager<GameManager>::OnDestroy();
    Util::Log("~GameManager was destroyed");
}

void GameManager::LoadScene(const std::string& name) { engine::Engine::current().loadScene(name); }

void GameManager::LoadSceneAsync(const std::string& name) { engine::Engine::current().loadSceneAsync(name); }

engine::TaskId GameManager::DoCoroutine(engine::FrameTask routine) { return StartCoroutine(std::move(routine)); }

// Takes ownership of the enumerator; the caller's pointer is empty afterwards.
engine::TaskId GameManager::DoCoroutine(std::unique_ptr<engine::FrameEnumerator> routine) {
    return StartCoroutine(std::move(routine));
}

void GameManager::bindMembers(engine::ClassBinder<GameManager>& b) {
    b.staticField("initialize", &GameManager::initialize).doc("Whether the game manager has initialized the start-up.");
    b.field("checkVersionCount", &GameManager::checkVersionCount).doc("The number of version checks made.");
    b.method("OnResourceInited", &GameManager::OnResourceInited)
        .doc("Called when the resources are ready: loads the hot-fix assembly.");
    b.method("LoadScene", &GameManager::LoadScene).doc("Loads the scene name now.").args("name").bind();
    b.method("LoadSceneAsync", &GameManager::LoadSceneAsync)
        .doc("Loads the scene name over the next frames.")
        .args("name")
        .bind();
    b.method("ApplicationQuit", &GameManager::ApplicationQuit).doc("Quits the application.").bind();
    b.method("CheckExtractResource", &GameManager::CheckExtractResource)
        .doc("Extracts the packaged resources when needed, then checks the version.");
    b.method("StartCheckAppVersion", &GameManager::StartCheckAppVersion).doc("Downloads and checks the version file.");
    b.method("StartUpdateRes", &GameManager::StartUpdateRes)
        .doc("Starts updating the resources from the update server.");
    b.method("OnHotFixLoaded", &GameManager::OnHotFixLoaded)
        .doc("Called when the hot-fix assembly is loaded: calls its entry.");
    b.staticMethod(
         "get_Instance", +[]() -> GameManager* { return GameManager::Instance(); })
        .doc("The game manager of the running shell, or null before it exists.")
        .bind();
}

NH_REGISTER_CLASS(GameManager, "GameWork.GameManager", engine::Behaviour);

}  // namespace GameWork
