// Resources before the hot-fix load: first-run extraction, the version
// check and the start of the resource update.
#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/tasks/MainThread.h"
#include "engine/web/PartialDownload.h"
#include "engine/web/ResourceSignature.h"
#include "engine/web/WebRequest.h"
#include "util/AppConst.h"
#include "startup/GameManager.h"
#include "startup/NotiConst.h"
#include "startup/OpenTestTools.h"
#include "startup/ResLoaderManager.h"
#include "startup/ResourceList.h"
#include "startup/RetryPacing.h"
#include "startup/RunOutcome.h"
#include "startup/ThreadEvent.h"
#include "startup/ThreadManager.h"
#include "startup/UpdateFailure.h"
#include "startup/UpdatePanel.h"
#include "util/Util.h"

namespace GameWork {

namespace fs = std::filesystem;
using engine::Application;
using engine::RuntimePlatform;

namespace {

// CheckAppVersion reads the file that DownloadAppForce saves under this name, and OnLoadAppForce
// recognises its notice by it. ReservedNames in ResLoaderManager repeats the literal, so both must
// change together.
const char* kVersionFile = "unity-app-force-update";

// May be null, so callers test it: without a panel the tip is dropped and the resource work goes
// on.
UpdatePanel* panel() { return UpdatePanel::Instance(); }

void tipText(const std::string& text) {
    if (UpdatePanel* p = panel()) p->SetTipText(text);
}

void showTip(UpdateTipType type) {
    if (UpdatePanel* p = panel()) p->ShowTipPanel(type);
}

// Lines as a text reader yields them: "\n", "\r\n" or "\r" end a line; no empty last line.
std::vector<std::string> readAllLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            lines.push_back(line);
            line.clear();
            // Steps over the second half of a "\r\n" pair, which would otherwise count as an empty
            // line. "a\r\n\nb" gives "a", "" and "b": empty lines in the middle are kept.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One test covers all three failures: a failed open or write leaves the stream in a failed
    // state, and the flush brings out errors of data still buffered.
    if (!out.flush()) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool copyFile(const std::string& from, const std::string& to, std::string& error) {
    std::error_code ec;
    // The error_code form reports a failure through ec instead of throwing, so the extraction
    // coroutine can end on its own tip.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) error = "cannot copy " + from + " to " + to + ": " + ec.message();
    return !ec;
}

}  // namespace

void GameManager::CheckExtractResource() {
    const std::string dataPath = Util::DataPath();
    std::error_code ec;
    // Extraction is skipped only if the data folder exists, holds files.txt and was filled by this
    // app version or a later one. Otherwise OnExtractResource runs and starts the version check
    // itself when it is done.
    if (fs::is_directory(dataPath, ec) && fs::exists(dataPath + "files.txt", ec) && !IsForcePakage()) {
        StartCheckAppVersion();
        return;
    }
    tipText("释放资源");
    if (UpdatePanel* p = panel()) p->SetTitle({});
    StartCoroutine(OnExtractResource());
}

bool GameManager::IsForcePakage() {
    // A missing setting reads as 0. With 3 stored and 4 built in, the package is extracted again;
    // with 4 stored it is not.
    return engine::Engine::current().settings().GetInt("AppVersion", 0) < AppConst::AppVersion;
}

engine::FrameTask GameManager::OnExtractResource() {
    const std::string dataPath = Util::DataPath();
    const std::string resPath = Util::AppContentPath();
    const bool android = Application::platform() == RuntimePlatform::Android;
    std::string error;
    // A package that cannot be copied ends on a tip whose OK tries again, never on a silent screen.
    auto fail = [&](const std::string& why) {
        Util::LogError("解包失败: " + why);
        UpdateFailure::Set(UpdateFailureKind::ExtractFailed, "解包失败: " + why);
        showTip(UpdateTipType::ExtractFailed);
    };

    std::error_code ec;
    if (fs::exists(dataPath, ec)) fs::remove_all(dataPath, ec);
    fs::create_directories(dataPath, ec);
    if (ec) {
        fail("cannot create " + dataPath + ": " + ec.message());
        co_return;
    }
    const std::string infile = resPath + "files.txt";
    const std::string outfile = dataPath + "files.txt";
    if (fs::exists(outfile, ec)) fs::remove(outfile, ec);
    Util::Log(outfile);

    if (android) {
        auto request = engine::WebRequest::Get(infile);
        co_await request;
        if (!request->error().empty() || !writeBytes(outfile, request->bytes(), error)) {
            fail(request->error().empty() ? error : infile + ": " + request->error());
            co_return;
        }
        co_await engine::NextFrame{};
        co_await engine::EndOfFrame{};
    } else {
        if (!copyFile(infile, outfile, error)) {
            fail(error);
            co_return;
        }
        co_await engine::EndOfFrame{};
    }

    const std::vector<std::string> lines = readAllLines(Util::GetFileText(outfile));
    const int n = static_cast<int>(lines.size());
    int c = 0;
    for (const std::string& line : lines) {
        ++c;
        if (UpdatePanel* p = panel()) p->SetProcess(c * 20 / n);
        const std::string name = ResourceList::Split(line, '|')[0];
        if (ResourceList::Trim(name) == "version") continue;
        tipText("正在解包文件:>" + name);
        std::string why;
        if (!ResourceList::IsSafeRelativePath(name, why) || !ResourceList::ResolveInside(dataPath, name, error)) {
            fail("unsafe path in the packaged resource list (" + (why.empty() ? error : why) +
                 "): " + ResourceList::Quote(line));
            co_return;
        }
        const std::string target = dataPath + name;
        const std::string source = resPath + name;
        fs::create_directories(fs::path(target).parent_path(), ec);
        if (android) {
            auto request = engine::WebRequest::Get(source);
            co_await request;
            if (!request->error().empty() || !writeBytes(target, request->bytes(), error)) {
                fail(request->error().empty() ? error : source + ": " + request->error());
                co_return;
            }
            co_await engine::NextFrame{};
            co_await engine::EndOfFrame{};
        } else {
            if (fs::exists(target, ec)) fs::remove(target, ec);
            if (!copyFile(source, target, error)) {
                fail(error);
                co_return;
            }
            co_await engine::EndOfFrame{};
        }
    }

    auto& settings = engine::Engine::current().settings();
    settings.SetInt("AppVersion", AppConst::AppVersion);
    settings.Save();
    co_await engine::Seconds{0.1f};
    StartCheckAppVersion();
}

void GameManager::StartCheckAppVersion() {
    UpdateFailure::Clear();
    // With no network the check ends on the tip before it touches a running version task.
    if (Util::CheckNetWork() == 1) {
        showTip(UpdateTipType::ConnenctionFailed);
        return;
    }
    // At most one version task may wait at a time. A retry comes through here while the failed
    // download's task is still waiting for isDownOK, and this is what ends it.
    if (versionTask_) StopCoroutine(versionTask_);
    {
        std::lock_guard lock(SyncRoot());
        // Cleared before the new task starts, or the flag of an earlier check would end its wait
        // at once, before the new file has arrived.
        isDownOK = false;
    }
    versionTask_ = StartCoroutine(DownloadAppForce());
    tipText("检测版本...");
}

engine::FrameTask GameManager::DownloadAppForce() {
    const std::string path = ResourceList::Trim(Util::DataPath() + kVersionFile);
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    // The file kept from the last check stays until a new one passed its check; nothing is resumed.
    engine::PartialDownload::Discard(path);
    const std::string url = AppConst::ServerVersionAddress() + "?t=" + std::to_string(Util::GetTime());

    ThreadEvent ev;
    ev.Key = NotiConst::UPDATE_DOWNLOAD;
    ev.evParams = {url, path};
    ev.maxBytes = AppConst::MaxListBytes;
    ev.keepPartial = true;
    auto link = link_;
    if (ThreadManager* threads = ThreadMgr())
        threads->AddEvent(std::move(ev), [link](const NotiData& data) {
            link->with([&](GameManager& self) { self.OnLoadAppForce(data); });
        });
    auto arrived = [this] {
        std::lock_guard lock(SyncRoot());
        return isDownOK;
    };
    while (!arrived()) co_await engine::EndOfFrame{};
    std::string error;
    if (!AppConst::ResourcePublicKey.empty()) {
        // A signed version file, or a hostile server could send the player to a store of its choosing.
        auto sig = engine::WebRequest::Get(
            AppConst::ServerVersionAddress() + ".sig?t=" + std::to_string(Util::GetTime()), AppConst::MaxListBytes);
        co_await sig;
        const std::string text = Util::GetFileText(engine::PartialDownload::PartPath(path));
        if (!sig->error().empty()) error = std::string(kVersionFile) + ".sig could not be fetched: " + sig->error();
        else if (!engine::ResourceSignature::verify(AppConst::ResourcePublicKey, text, sig->text(), error))
            error = std::string(kVersionFile) + ": " + error;
        if (!error.empty()) {
            engine::PartialDownload::Discard(path);
            Util::LogError("签名校验失败: " + error);
            UpdateFailure::Set(UpdateFailureKind::Untrusted, "签名校验失败: " + error);
            showTip(UpdateTipType::CheckFailed);
            co_return;
        }
    }
    if (!engine::PartialDownload::Commit(path, error)) {
        engine::PartialDownload::Discard(path);
        Util::LogError(error);
        UpdateFailure::Set(UpdateFailureKind::CannotStore, error);
        showTip(UpdateTipType::CheckFailed);
        co_return;
    }
    co_await engine::Seconds{0.2f};
    CheckAppVersion();
}

// Its task id is kept in versionTask_, so a check started by other means during the wait stops
// this one instead of running beside it.
engine::FrameTask GameManager::CheckAgainLater(float delay) {
    co_await engine::Seconds{delay};
    versionTask_ = 0;  // this task is done: the new check must not stop it from inside
    StartCheckAppVersion();
}

void GameManager::OnLoadAppForce(const NotiData& data) {
    std::lock_guard lock(SyncRoot());
    if (fs::path(data.evPath).filename() != kVersionFile) return;
    if (data.evName == NotiConst::UPDATE_DOWNLOAD) {
        isDownOK = true;
        versionFailures_ = 0;
        RunOutcome::StartupResumed();
    } else if (data.evName == NotiConst::UPDATE_ERROR) {
        RunOutcome::StartupStopped(std::string(kVersionFile) + " could not be fetched from " + data.evUrl);
        // Asked again as often as it fails, but paced: a server that refuses for good is not hammered.
        const float delay = RetryPacing::Delay(++versionFailures_);
        engine::MainThread::post([delay] {
            GameManager* gm = GameManager::Instance();
            if (!gm) return;
            if (delay <= 0) {
                gm->StartCheckAppVersion();
                return;
            }
            if (gm->versionTask_) gm->StopCoroutine(gm->versionTask_);
            gm->versionTask_ = gm->StartCoroutine(gm->CheckAgainLater(delay));
        });
    }
}

void GameManager::VersionCheckFailed(int lineNumber, const std::string& line, const std::string& reason) {
    const std::string why = "version file line " + std::to_string(lineNumber) + " cannot be read (" + reason +
                            "): " + ResourceList::Quote(line);
    Util::LogError(why);
    UpdateFailure::Set(UpdateFailureKind::VersionRefused, why);
    showTip(UpdateTipType::CheckFailed);
}

void GameManager::CheckAppVersion() {
    if (Util::CheckNetWork() == 1) {
        showTip(UpdateTipType::ConnenctionFailed);
        return;
    }
    const std::string path = ResourceList::Trim(Util::DataPath() + kVersionFile);
    const auto lines = ResourceList::Split(Util::GetFileText(path), '\n');
    const RuntimePlatform platform = Application::platform();
    // The version file has one line per platform: the first for iPhone, the second for Android,
    // the third for everything else.
    const int index = platform == RuntimePlatform::IPhonePlayer ? 0 : platform == RuntimePlatform::Android ? 1 : 2;
    if (static_cast<size_t>(index) >= lines.size()) {
        VersionCheckFailed(index + 1, "", "the file has " + std::to_string(lines.size()) + " line(s)");
        return;
    }
    const std::string& line = lines[static_cast<size_t>(index)];
    Util::Log(ResourceList::Quote(line));
    const auto fields = ResourceList::Split(line, ';');
    // The value of field i: everything after its label.
    auto value = [&](size_t i, std::string& out) {
        // For "app:5" the value is "5". The cut is at the first colon, so later colons stay in the
        // value. A missing field or one without a colon returns false, and the caller reports it
        // by number.
        if (i >= fields.size()) return false;
        const auto colon = fields[i].find(':');
        if (colon == std::string::npos) return false;
        out = fields[i].substr(colon + 1);
        return true;
    };
    auto number = [&](size_t i, int& out) {
        std::string v;
        return value(i, v) && ResourceList::ParseInt32(v, out);
    };
    // "label:N|title"
    auto resVersion = [&](size_t i, int& out, std::string& titleOut) {
        std::string v;
        if (!value(i, v)) return false;
        // "res:12|Spring" gives version 12 and title "Spring". Without a bar the title is empty
        // and the whole value is parsed, because substr with npos runs to the end.
        const auto bar = v.find('|');
        titleOut = bar == std::string::npos ? "" : v.substr(bar + 1);
        return ResourceList::ParseInt32(v.substr(0, bar), out);
    };
    const int lineNumber = index + 1;
    std::string title;
    int resourceVersion = 0;
    const bool desktop = platform == RuntimePlatform::WindowsPlayer || Application::isEditor();
    if (desktop) {
        // A desktop line carries its resource version in field 1, where a phone line has the store
        // address. AppState is left as it was.
        if (!resVersion(1, resourceVersion, title)) return VersionCheckFailed(lineNumber, line, "field 1");
        AppConst::SeverResVersion = resourceVersion;
    } else {
        int serverApp = 0, reference = 0;
        if (!number(0, serverApp)) return VersionCheckFailed(lineNumber, line, "field 0");
        std::string store;
        // The address has a colon of its own, so the split takes it apart and the first two pieces
        // are joined again below. A field that cannot be read gives no pieces and fails the size
        // test.
        const auto storeParts = value(1, store) ? ResourceList::Split(store, ':') : std::vector<std::string>{};
        if (storeParts.size() < 2) return VersionCheckFailed(lineNumber, line, "field 1");
        AppConst::ServerAppVersion = serverApp;
        AppConst::UpdateAppAddress = storeParts[0] + ":" + storeParts[1];
        // A newer app on the server ends the start-up here: neither the resource update nor the
        // hot-fix load begins. Fields 2 and 3 are read later, so an error in them cannot hide the
        // forced update.
        if (AppConst::ServerAppVersion > AppConst::AppVersion) {
            showTip(UpdateTipType::ForcedUpdate);
            return;
        }
        if (!number(2, reference)) return VersionCheckFailed(lineNumber, line, "field 2");
        if (!resVersion(3, resourceVersion, title)) return VersionCheckFailed(lineNumber, line, "field 3");
        // With AppVersion 8, a reference of 7 sets AppState to 1 and a reference of 8 sets it to
        // 0.
        AppConst::AppState = reference < AppConst::AppVersion ? 1 : 0;
        AppConst::SeverResVersion = resourceVersion;
    }
    if (UpdatePanel* p = panel()) p->SetVersionTitle(title);
    const bool openWrite = OpenTestTools::IsOpenWrite();
    // In this state field 4 replaces the resource version read above. Field 4 is read only here,
    // so other clients accept a line without it.
    if (openWrite || AppConst::AppState == 1) {
        int testVersion = 0;
        if (!number(4, testVersion)) return VersionCheckFailed(lineNumber, line, "field 4");
        AppConst::WebResState = 1;
        AppConst::SeverResVersion = testVersion;
    } else {
        AppConst::WebResState = 0;
    }
    Util::Log("热更资源版本" + std::to_string(AppConst::SeverResVersion));
    ResLoaderManager* loader = ResLoaderMgr();
    // A missing or unreadable local list counts as version 0, so a server version above 0 leads to
    // an update.
    const int local = loader ? loader->GetLocalResVersion("files.txt") : 0;
    Util::Log("本地资源版本" + std::to_string(local));
    // With local version 12, a server version of 13 starts the update, while 12 or lower goes
    // straight on to the hot-fix load. After an update, DownLoadEnd makes the same
    // OnResourceInited call.
    if (AppConst::UpdateMode && AppConst::SeverResVersion > local) StartUpdateRes();
    else OnResourceInited();
}

void GameManager::StartUpdateRes() {
    Util::Log("启动热更新");
    // The note about mobile data is shown once; isCheckNet keeps later starts on the plain text.
    if (Util::CheckNetWork() == 3 && !isCheckNet) {
        isCheckNet = true;
        tipText("更新资源...(非wifi环境，下载将使用流量)");
    } else {
        tipText("更新资源...");
    }
    if (ResLoaderManager* loader = ResLoaderMgr()) loader->StartUpdateRes("files.txt", true);
}

}  // namespace GameWork
