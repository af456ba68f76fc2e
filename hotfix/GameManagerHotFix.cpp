// The hot-fix side of the game manager: loading the gameplay assembly into
// the script domain, preparing the domain, calling the entry and forwarding
// frames and the quit request to it; in development mode, replacing it with
// a new build while the player runs.
#include <chrono>
#include <cmath>

#include "engine/platform/Application.h"
#include "engine/web/WebRequest.h"
#include "hotfix/AssemblyWatcher.h"
#include "hotfix/RegisterScriptDomain.h"
#include "script/ScriptDomain.h"
#include "script/ScriptError.h"
#include "util/AppConst.h"
#include "startup/GameManager.h"
#include "startup/RunOutcome.h"
#include "util/Util.h"

namespace GameWork {

namespace {
constexpr const char* kEntryType = "HotFix_Project.GameEnter";
}  // namespace

engine::FrameTask GameManager::LoadHotFixAssembly() {
    appdomain = script::ScriptDomain::Create("HotFix");
    // The data folder ends in "/": the URL keeps both slashes, as it always has.
    auto www = engine::WebRequest::Get("file:///" + Util::DataPath() + "/HotFix_Project.dll");
    co_await www;
    if (!www->error().empty()) Util::LogError(www->error());
    fs = std::make_shared<std::vector<uint8_t>>(www->bytes());
    www->Dispose();
    www.reset();

    std::shared_ptr<engine::WebRequest> pdb;
    if (AppConst::DebugMode) {
        pdb = engine::WebRequest::Get("file:///" + Util::DataPath() + "/HotFix_Project.pdb");
        co_await pdb;
        if (!pdb->error().empty()) Util::LogError(pdb->error());
        p = std::make_shared<std::vector<uint8_t>>(pdb->bytes());
        if (AppConst::DebuggerPort > 0) appdomain->StartDebugService(AppConst::DebuggerPort);
    }

    // Watching starts before the first load: a build that did not load can be fixed in the run.
    if (AppConst::DebugMode && reloadAssembly && !watcher_) {
        watcher_ = std::make_shared<AssemblyWatcher>(Util::DataPath());
        if (watcher_->watching()) Util::Log("hot reload: watching " + watcher_->folder() + "/HotFix_Project.dll");
    }

    try {
        appdomain->LoadAssembly(*fs, p.get());
    } catch (const std::exception& e) {
        // Nothing is forwarded and the update screen stays where it is.
        Util::LogError(e.what());
        RunOutcome::StartupStopped(std::string("the gameplay assembly could not be loaded: ") + e.what());
        co_return;
    }
    InitializeScriptDomain();
    Invoke("OnHotFixLoaded", 0.2f);
}

void GameManager::InitializeScriptDomain() { RegisterScriptDomain(*appdomain); }

void GameManager::OnHotFixLoaded() {
    try {
        appdomain->Invoke(kEntryType, "Init", {});
        mUpdate = appdomain->GetType(kEntryType).GetMethod("Update", 0);
        mLateUpdate = appdomain->GetType(kEntryType).GetMethod("LateUpdate", 0);
        initHotFix = true;
        RunOutcome::GameplayStarted();
    } catch (const script::ScriptException& e) {
        Util::LogError(e.what());
        RunOutcome::GameplayException(std::string(kEntryType) + ".Init: " + e.what());
    } catch (const std::exception& e) {
        // No entry to call (a wrong namespace, a missing type): the gameplay never started.
        Util::LogError(e.what());
        RunOutcome::StartupStopped(std::string("the gameplay entry ") + kEntryType +
                                   ".Init cannot be called: " + e.what());
    }
}

void GameManager::Update() {
    if (watcher_) PollReload();
    ForwardFrameCall(mUpdate);
}

std::string GameManager::reloadFolder() const { return watcher_ ? watcher_->folder() : std::string(); }

void GameManager::PollReload() {
    auto build = watcher_->Poll();
    if (!build) return;
    if (!ReloadHotFix(build->image, &build->symbols)) return;
    const double ms =
        std::chrono::duration<double, std::milli>(AssemblyWatcher::Clock::now() - build->closedAt).count();
    Util::Log("hot reload: HotFix_Project.dll reloaded, " + std::to_string(std::lround(ms)) +
              " ms from the file's close to Init");
}

bool GameManager::ReloadHotFix(const std::vector<uint8_t>& image, const std::vector<uint8_t>* symbols) {
    // The new build loads beside the running one first: a build that fails
    // leaves the running code untouched.
    auto next = script::ScriptDomain::Create("HotFix");
    try {
        next->LoadAssembly(image, symbols && !symbols->empty() ? symbols : nullptr);
        if (!next->FindType(kEntryType)) throw script::ScriptError(std::string("it has no ") + kEntryType);
    } catch (const std::exception& e) {
        Util::LogError(std::string("hot reload: the new HotFix_Project.dll did not load, the running code stays: ") +
                       e.what());
        return false;
    }
    initHotFix = false;  // no frame reaches script code until the new Init
    mUpdate.reset();
    mLateUpdate.reset();
    std::weak_ptr<script::DomainState> old;
    if (appdomain) {
        try {
            appdomain->Invoke(kEntryType, "ApplicationQuit", {});
        } catch (const std::exception& e) {
            Util::LogError(e.what());
        }
        appdomain->ReleaseHolders();
        old = appdomain->stateRef();
    }
    appdomain = std::move(next);  // the last hold of the old domain: it unloads here
    if (!old.expired())
        Util::LogError("hot reload: shell objects still hold the previous script code, so it stays loaded");
    fs = std::make_shared<std::vector<uint8_t>>(image);
    p = symbols ? std::make_shared<std::vector<uint8_t>>(*symbols) : nullptr;
    InitializeScriptDomain();
    CancelInvoke("OnHotFixLoaded");  // a build that came during the start-up delay: this Init is the first
    OnHotFixLoaded();
    return true;
}

void GameManager::LateUpdate() { ForwardFrameCall(mLateUpdate); }

void GameManager::ForwardFrameCall(const std::shared_ptr<script::ScriptMethod>& method) {
    if (!initHotFix) return;
    try {
        appdomain->Call(method);
    } catch (const std::exception& e) {
        Util::LogError(e.what());
        RunOutcome::GameplayException(std::string(kEntryType) + "." + method->Name() + ": " + e.what());
    }
}

void GameManager::ApplicationQuit() {
    if (appdomain) {
        try {
            appdomain->Invoke(kEntryType, "ApplicationQuit", {});
        } catch (const std::exception& e) {
            Util::LogError(e.what());
        }
    }
    engine::Application::Quit();
}

}  // namespace GameWork
