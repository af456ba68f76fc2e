// The game manager: start-up configuration (frame rate, sleep, touch), the
// hand-over from ready resources to the hot-fix load, and services the
// hot-fix code calls (scene loading, frame tasks, quitting).
//
// Its operations span subsystems; each lives with its subsystem:
//   startup/GameManager.cpp          creation, Init, OnResourceInited, scenes, tasks
//   startup/GameManagerResources.cpp extraction, version check, resource update
//   hotfix/GameManagerHotFix.cpp     hot-fix load, entry calls, frame forwarding, quit
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/tasks/FrameTask.h"
#include "util/BaseManager.h"
#include "startup/CompletionLink.h"
#include "startup/NotiData.h"

namespace script {
class ScriptDomain;
class ScriptMethod;
}  // namespace script

namespace GameWork {

class AssemblyWatcher;

// Names: the members are the design's, except the shell's own SyncRoot, ReloadHotFix, reloadFolder,
// PollReload, CheckAgainLater, VersionCheckFailed and ForwardFrameCall.
class GameManager : public BaseManager<GameManager> {
public:
    static inline bool initialize = false;
    // The player's --reload: with DebugMode, a new build of the gameplay
    // assembly replaces the running one (development only).
    static inline bool reloadAssembly = false;
    int checkVersionCount = 0;
    std::shared_ptr<script::ScriptDomain> appdomain;

    // Serialises this manager's state between the main thread and download
    // completion threads.
    std::recursive_mutex& SyncRoot() { return link_->mutex(); }

    void OnResourceInited();
    void LoadScene(const std::string& name);
    void LoadSceneAsync(const std::string& name);
    engine::TaskId DoCoroutine(engine::FrameTask routine);
    engine::TaskId DoCoroutine(std::unique_ptr<engine::FrameEnumerator> routine);
    void ApplicationQuit();

    // Replaces the running gameplay code with this build: the old entry's
    // ApplicationQuit, every native holder released, the old domain
    // unloaded, the registrations and Init again. A build that does not load
    // (or has no entry) leaves the running code as it is: false.
    bool ReloadHotFix(const std::vector<uint8_t>& image, const std::vector<uint8_t>* symbols);
    // The folder watched for new builds ("" when not reloading).
    std::string reloadFolder() const;

    // Resources (extraction, version check, update).
    void CheckExtractResource();
    void StartCheckAppVersion();
    void StartUpdateRes();

    static void bindMembers(engine::ClassBinder<GameManager>& b);

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;

private:
    void Init();
    void OnInitialize();

    bool IsForcePakage();
    engine::FrameTask OnExtractResource();
    engine::FrameTask DownloadAppForce();
    void OnLoadAppForce(const NotiData& data);
    engine::FrameTask CheckAgainLater(float delay);
    void CheckAppVersion();
    void VersionCheckFailed(int lineNumber, const std::string& line, const std::string& reason);

    engine::FrameTask LoadHotFixAssembly();
    void InitializeScriptDomain();
    // Update and LateUpdate: the entry's method once the hot fix is in, its exceptions logged.
    void ForwardFrameCall(const std::shared_ptr<script::ScriptMethod>& method);
    void OnHotFixLoaded();
    void PollReload();

    std::vector<std::string> downloadFiles;
    int maxErrorCount = 3;
    bool doInit = false;
    bool isDownOK = false;
    bool isCheckNet = false;
    std::shared_ptr<std::vector<uint8_t>> fs;
    std::shared_ptr<std::vector<uint8_t>> p;
    bool initHotFix = false;
    std::shared_ptr<script::ScriptMethod> mUpdate;
    std::shared_ptr<script::ScriptMethod> mLateUpdate;
    std::shared_ptr<AssemblyWatcher> watcher_;

    engine::TaskId versionTask_ = 0;
    int versionFailures_ = 0;  // version downloads failed in a row, under the lock
    // The lock that download completion threads share with this manager.
    std::shared_ptr<CompletionLink<GameManager>> link_ = CompletionLink<GameManager>::make(this);
};

}  // namespace GameWork
