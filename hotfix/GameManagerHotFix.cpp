// The hot-fix side of the game manager: loading the gameplay assembly into
// the script domain, preparing the domain, calling the entry and forwarding
// frames and the quit request to it.
#include "engine/platform/Application.h"
#include "engine/web/WebRequest.h"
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
constexpr int kDebugPort = 56000;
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
        appdomain->StartDebugService(kDebugPort);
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
        RunOutcome::StartupStopped(std::string("the gameplay entry ") + kEntryType + ".Init cannot be called: " +
                                   e.what());
    }
}

void GameManager::Update() { ForwardFrameCall(mUpdate); }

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
