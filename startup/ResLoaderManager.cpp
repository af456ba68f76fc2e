#include "startup/ResLoaderManager.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/Engine.h"
#include "engine/tasks/MainThread.h"
#include "engine/web/ResourceSignature.h"
#include "engine/web/WebRequest.h"
#include "startup/AppConst.h"
#include "startup/GameManager.h"
#include "startup/NotiConst.h"
#include "startup/ResourceList.h"
#include "startup/ThreadEvent.h"
#include "startup/ThreadManager.h"
#include "startup/UpdatePanel.h"
#include "startup/Util.h"

namespace GameWork {

namespace fs = std::filesystem;

namespace {

// The path part of a download URL: list paths may hold characters a URL cannot.
std::string urlPath(const std::string& path) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::string newStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return ResLoaderManager::TimeStamp(local);
}

// Writes through a temporary file, so an interrupted run never leaves half a list.
bool writeReplacing(const std::string& path, const std::string& text) {
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return false;
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    return !ec;
}

void showTip(UpdateTipType type) {
    if (UpdatePanel* panel = UpdatePanel::Instance()) panel->ShowTipPanel(type);
}

}  // namespace

ResLoaderManager::ResLoaderManager() : url(AppConst::WebUrl()), link_(CompletionLink<ResLoaderManager>::make(this)) {}

void ResLoaderManager::Awake() {
    BaseManager<ResLoaderManager>::Awake();
    dataPath = Util::DataPath();
}

void ResLoaderManager::Start() {
    // An absent value splits into one empty piece, kept like any other
    // (too short to fetch), so the first registration stores ";name;".
    const std::string games = engine::Engine::current().settings().GetString("LoadGame", "");
    size_t start = 0;
    for (;;) {
        const size_t at = games.find(';', start);
        gameFileList.push_back(games.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
}

void ResLoaderManager::OnDestroy() {
    link_->Detach();
    BaseManager<ResLoaderManager>::OnDestroy();
}

std::string ResLoaderManager::TimeStamp(const std::tm& t) {
    const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_min, t.tm_mday, hour12,
                  t.tm_min, t.tm_sec);
    return buffer;
}

std::string ResLoaderManager::FormatElapsed(double seconds) {
    const auto ticks = static_cast<long long>(seconds * 1e7);  // 100 ns units
    const long long whole = ticks / 10000000, fraction = ticks % 10000000;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    std::string out = buffer;
    if (fraction) {
        std::snprintf(buffer, sizeof buffer, ".%07lld", fraction);
        out += buffer;
    }
    return out;
}

int ResLoaderManager::GetLocalResVersion(const std::string& fileName) {
    const std::string path = dataPath + fileName;
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        Util::LogWarning("File Not Exists-->>" + dataPath + fileName);
        return 0;
    }
    const std::string text = Util::GetFileText(path);
    int version = 0;
    std::string title, error;
    if (!ResourceList::ParseHeader(text.substr(0, text.find('\n')), version, title, error)) {
        Util::LogError(error + " (" + path + ")");
        return 0;
    }
    return version;
}

void ResLoaderManager::StartUpdateRes(const std::string& fileName, bool _isMainRes) {
    Util::Log("StartUpdateRes");
    if (!AppConst::UpdateMode) {
        // Completes as the request itself: the main list hands over to the
        // hot-fix load; a game list is not registered, since nothing was fetched.
        loadFileName = fileName;
        isMainRes = _isMainRes;
        if (isMainRes) {
            DownLoadEnd(true);
        } else {
            StopAllCoroutines();
            isLoading = false;
        }
        return;
    }
    if (isLoading) {
        Util::LogError("loadFileName 正在下载，不能同时下载多个资源");
        DownLoadEnd(false);
        return;
    }
    isLoading = true;
    loadProcess = 0;
    isMainRes = _isMainRes;
    {
        std::lock_guard lock(SyncRoot());
        downloadFiles.clear();
    }
    loadFileName = fileName;
    loadResCount = 0;
    peakInFlight_ = 0;
    ReStartUpdate();
}

void ResLoaderManager::ReStartUpdate() {
    loadResCount += 1;
    if (loadResCount > maxErrorCount) {
        DownLoadEnd(false);
        return;
    }
    StartCoroutine(OnUpdateResource());
}

void ResLoaderManager::DownLoadEnd(bool isSucess) {
    StopAllCoroutines();
    isLoading = false;
    if (isMainRes) {
        if (isSucess) {
            if (GameManager* gm = GameManager::Instance()) gm->OnResourceInited();
        } else {
            showTip(UpdateTipType::DownLoadFailed);
        }
    } else if (isSucess) {
        AddGameFile(loadFileName);
    }
}

void ResLoaderManager::AddGameFile(const std::string& name) {
    if (std::find(gameFileList.begin(), gameFileList.end(), name) == gameFileList.end()) gameFileList.push_back(name);
    std::string value;
    for (const auto& n : gameFileList) value += n + ";";
    auto& settings = engine::Engine::current().settings();
    settings.SetString("LoadGame", value);
    settings.Save();
}

int ResLoaderManager::InFlight() {
    std::lock_guard lock(SyncRoot());
    return static_cast<int>(startDownFiles.size() - downloadFiles.size());
}

bool ResLoaderManager::IsDownOK(const std::string& file) {
    std::lock_guard lock(SyncRoot());
    return std::find(downloadFiles.begin(), downloadFiles.end(), file) != downloadFiles.end();
}

void ResLoaderManager::ListFailed() {
    if (Util::CheckNetWork() == 1 && isMainRes) {
        isLoading = false;
        showTip(UpdateTipType::ConnenctionFailed);
        return;
    }
    ReStartUpdate();
}

bool ResLoaderManager::TrustList(const std::string& name, const std::string& text, const std::string& signature,
                                 bool fetched) {
    if (!fetched) {
        Util::LogError("签名校验失败: " + name + ".sig could not be fetched");
        return false;
    }
    std::string error;
    if (!engine::ResourceSignature::verify(AppConst::ResourcePublicKey, text, signature, error)) {
        Util::LogError("签名校验失败: " + name + ": " + error);
        return false;
    }
    return true;
}

engine::FrameTask ResLoaderManager::OnUpdateResource() {
    url = AppConst::WebUrl();
    std::string stamp = newStamp();
    const std::string listUrl = url + loadFileName + "?v=" + stamp;
    const auto started = std::chrono::steady_clock::now();
    Util::LogWarning("LoadUpdate---->>>" + listUrl);
    {
        std::lock_guard lock(SyncRoot());
        startDownFiles.clear();
        downloadFiles.clear();
        filesSizeMap.clear();
        gamesText.clear();
        md5FileMap.clear();
    }
    const bool signedLists = !AppConst::ResourcePublicKey.empty();
    if (!signedLists) {
        static std::once_flag warned;
        std::call_once(warned, [] {
            Util::LogWarning("resources are not signed: set resource_public_key to verify the resource lists");
        });
    }

    auto request = engine::WebRequest::Get(listUrl);
    co_await request;
    if (!request->error().empty()) {
        Util::LogError("LoadUpdate failed: " + listUrl + " --> " + request->error());
        ListFailed();
        co_return;
    }
    std::error_code ec;
    fs::create_directories(dataPath, ec);
    filesText = request->text();
    if (signedLists) {
        auto sig = engine::WebRequest::Get(url + loadFileName + ".sig?v=" + stamp);
        co_await sig;
        if (!TrustList(loadFileName, filesText, sig->text(), sig->error().empty())) {
            ReStartUpdate();
            co_return;
        }
    }
    std::vector<std::string> pieces = ResourceList::SplitPieces(filesText);
    int serverVersion = 0;
    std::string title, error;
    if (!ResourceList::ParseHeader(pieces[0], serverVersion, title, error)) {
        Util::LogError(error);
        ReStartUpdate();
        co_return;
    }
    AppConst::SeverResVersion = serverVersion;
    if (isMainRes)
        if (UpdatePanel* panel = UpdatePanel::Instance()) panel->SetVersionTitle(title);

    if (AppConst::SeverResVersion > GetLocalResVersion(loadFileName)) {
        if (isMainRes && !gameFileList.empty()) {
            const std::vector<std::string> names = gameFileList;  // the list may grow while we wait
            for (const std::string& name : names) {
                if (name.size() < 2) continue;
                stamp = newStamp();
                auto game = engine::WebRequest::Get(url + name + "?v=" + stamp);
                co_await game;
                if (!game->error().empty()) {
                    Util::LogError("LoadUpdate failed: " + url + name + " --> " + game->error());
                    ListFailed();
                    co_return;
                }
                const std::string text = game->text();
                if (signedLists) {
                    auto sig = engine::WebRequest::Get(url + name + ".sig?v=" + stamp);
                    co_await sig;
                    if (!TrustList(name, text, sig->text(), sig->error().empty())) {
                        ReStartUpdate();
                        co_return;
                    }
                }
                const auto gamePieces = ResourceList::SplitPieces(text);
                for (size_t i = 1; i < gamePieces.size(); ++i)
                    if (!ResourceList::Trim(gamePieces[i]).empty()) pieces.push_back(gamePieces[i]);
                gamesText.emplace(name, text);
            }
        }
        {
            std::lock_guard lock(SyncRoot());
            fileCount = static_cast<int>(pieces.size()) - 1;
        }

        // The whole list is checked before the first file is touched.
        std::vector<ResourceEntry> entries;
        std::set<std::string> seen;
        for (size_t k = 1; k < pieces.size(); ++k) {
            if (ResourceList::Trim(pieces[k]).empty()) continue;
            ResourceEntry entry;
            if (!ResourceList::ParseEntry(pieces[k], entry, error) ||
                !ResourceList::ResolveInside(dataPath, entry.path, error)) {
                Util::LogError(error);
                ReStartUpdate();
                co_return;
            }
            if (!seen.insert(entry.path).second) {
                Util::LogError("resource list names a path twice: " + pieces[k]);
                ReStartUpdate();
                co_return;
            }
            entries.push_back(std::move(entry));
        }
        for (const ResourceEntry& entry : entries) {
            for (size_t slash = entry.path.find('/'); slash != std::string::npos; slash = entry.path.find('/', slash + 1)) {
                if (seen.count(entry.path.substr(0, slash))) {
                    Util::LogError("resource list names " + entry.path.substr(0, slash) + " both as a file and as a folder: " +
                                   entry.path);
                    ReStartUpdate();
                    co_return;
                }
            }
        }

        for (const ResourceEntry& entry : entries) {
            const std::string localfile = ResourceList::Trim(dataPath + entry.path);
            fs::create_directories(fs::path(localfile).parent_path(), ec);
            // A download that cannot even start reports nothing: refuse it here, or the attempt would wait forever.
            if (ec || fs::is_directory(localfile)) {
                Util::LogError("cannot download " + entry.path + " into " + localfile +
                               (ec ? ": " + ec.message() : ": a folder of that name exists"));
                ReStartUpdate();
                co_return;
            }
            const std::string fileUrl = url + urlPath(entry.path) + "?v=" + stamp;
            if (fs::exists(localfile, ec)) {
                if (Util::md5file(localfile) == entry.md5) continue;
                fs::remove(localfile, ec);
            }
            {
                std::lock_guard lock(SyncRoot());
                filesSizeMap[fileUrl] = entry.sizeKb;
                md5FileMap[localfile] = entry.md5;
            }
            BeginDownload(fileUrl, localfile);
            {
                std::lock_guard lock(SyncRoot());
                startDownFiles.push_back(localfile);
                peakInFlight_ = std::max(peakInFlight_, static_cast<int>(startDownFiles.size() - downloadFiles.size()));
            }
            while (InFlight() >= concurrentCount) co_await engine::EndOfFrame{};
        }
        while (InFlight() > 0) co_await engine::EndOfFrame{};
    }

    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    Util::LogError("下载用时间:" + FormatElapsed(elapsed));
    if (!writeReplacing(dataPath + loadFileName, filesText)) {
        Util::LogError("cannot write " + dataPath + loadFileName);
        ReStartUpdate();
        co_return;
    }
    if (isMainRes) {
        for (const auto& [name, text] : gamesText) {
            writeReplacing(dataPath + name, text);  // a failure here is ignored
            co_await engine::EndOfFrame{};
        }
    }
    DownLoadEnd(true);
}

void ResLoaderManager::BeginDownload(const std::string& fileUrl, const std::string& file) {
    ThreadEvent ev;
    ev.Key = NotiConst::UPDATE_DOWNLOAD;
    ev.evParams = {fileUrl, file, "data"};
    auto link = link_;
    ThreadManager* threads = ThreadManager::Instance();
    if (!threads) return;
    threads->AddEvent(std::move(ev), [link](const NotiData& data) {
        // Hashing needs no lock: downloads are verified side by side.
        std::string actual;
        if (data.evName == NotiConst::UPDATE_DOWNLOAD) actual = Util::md5file(data.evPath);
        link->with([&](ResLoaderManager& self) { self.OnThreadEvent(data, actual); });
    });
}

void ResLoaderManager::OnThreadEvent(const NotiData& data) {
    std::string actual;
    if (data.evName == NotiConst::UPDATE_DOWNLOAD) actual = Util::md5file(data.evPath);
    std::lock_guard lock(SyncRoot());
    OnThreadEvent(data, actual);
}

void ResLoaderManager::OnThreadEvent(const NotiData& data, const std::string& actualMd5) {
    std::lock_guard lock(SyncRoot());
    if (data.evName == NotiConst::UPDATE_DOWNLOAD) {
        const auto expected = md5FileMap.find(data.evPath);
        if (expected == md5FileMap.end()) return;  // a late completion of an ended attempt
        if (actualMd5 == expected->second) {
            if (std::find(downloadFiles.begin(), downloadFiles.end(), data.evPath) == downloadFiles.end()) {
                downloadFiles.push_back(data.evPath);
                const auto size = filesSizeMap.find(data.evUrl);
                downLoadSize = downLoadSize + (size == filesSizeMap.end() ? 0.0f : size->second);
                loadProcess = static_cast<int>(downloadFiles.size() * 100 / static_cast<size_t>(fileCount + 1));
            }
        } else {
            CountFailure();
            Util::LogError("文件效验失败，重新下载文件：" + data.evPath);
            BeginDownload(data.evUrl, data.evPath);
        }
    } else if (data.evName == NotiConst::UPDATE_ERROR) {
        if (md5FileMap.find(data.evPath) == md5FileMap.end()) return;  // a late completion of an ended attempt
        CountFailure();
        Util::LogError("文件下载失败，重新下载文件：" + data.evPath);
        BeginDownload(data.evUrl, data.evPath);
    }
}

void ResLoaderManager::CountFailure() {
    errorCount += 1;
    if (errorCount > 10) {
        engine::MainThread::post([] { showTip(UpdateTipType::DownLoadFailed); });
        errorCount = 0;
    }
}

void ResLoaderManager::bindMembers(engine::ClassBinder<ResLoaderManager>& b) {
    b.field("isLoading", &ResLoaderManager::isLoading);
    b.field("concurrentCount", &ResLoaderManager::concurrentCount);
    b.field("loadResCount", &ResLoaderManager::loadResCount);
    b.field("maxErrorCount", &ResLoaderManager::maxErrorCount);
    b.field("fileCount", &ResLoaderManager::fileCount);
    b.property("downLoadSize", +[](ResLoaderManager* m) { return m->downLoadSize.load(); }, nullptr);
    b.property("loadProcess", +[](ResLoaderManager* m) { return m->loadProcess.load(); }, nullptr);
    b.method("StartUpdateRes", &ResLoaderManager::StartUpdateRes);
    b.method("ReStartUpdate", &ResLoaderManager::ReStartUpdate);
    b.method("DownLoadEnd", &ResLoaderManager::DownLoadEnd);
    b.method("AddGameFile", &ResLoaderManager::AddGameFile);
    b.method("GetLocalResVersion", &ResLoaderManager::GetLocalResVersion);
    b.staticMethod("get_Instance", +[]() -> ResLoaderManager* { return ResLoaderManager::Instance(); });
}

NH_REGISTER_CLASS(ResLoaderManager, "GameWork.ResLoaderManager", engine::Behaviour);

}  // namespace GameWork
