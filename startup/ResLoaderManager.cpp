/*
 * Brings the local resource files up to the server's list, with a frame coroutine steering
 * background downloads. ReStartUpdate starts OnUpdateResource, which checks the lists, starts a
 * patch or whole download where a file differs, waits for them, then stores the lists and calls
 * DownLoadEnd. Completions reach OnThreadEvent or OnPatchDone, which commit the file or ask again.
 * The state they share with the coroutine is guarded by SyncRoot, which has to be re-entrant:
 * OnPatchDone holds it while calling OnThreadEvent. A new attempt clears the maps and takes a new
 * number, which exposes late completions.
 */
#include "startup/ResLoaderManager.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "engine/core/Engine.h"
#include "engine/tasks/MainThread.h"
#include "engine/web/PartialDownload.h"
#include "engine/web/PartialIdentity.h"
#include "engine/web/WebRequest.h"
#include "util/AppConst.h"
#include "startup/GameManager.h"
#include "startup/NotiConst.h"
#include "startup/ResourceList.h"
#include "startup/RetryPacing.h"
#include "startup/ThreadEvent.h"
#include "startup/ThreadManager.h"
#include "startup/UpdateFailure.h"
#include "startup/UpdatePanel.h"
#include "util/Util.h"

namespace GameWork {

namespace fs = std::filesystem;

namespace {

// The path part of a download URL: list paths may hold characters a URL cannot.
std::string urlPath(const std::string& path) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned: a negative char would break isalnum and the digit index below. A
    // space (0x20) becomes "%20", and a two-byte UTF-8 letter becomes two escapes; '/' stays, so
    // folders survive.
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

// The stamp goes into the "?v=" part of the URLs, so a later request does not look like an earlier
// one to a cache.
std::string newStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return ResLoaderManager::TimeStamp(local);
}

// Writes through a new file beside it, so an interrupted run never leaves half
// a list, and a link planted under either name is never written through.
bool writeReplacing(const std::string& path, const std::string& text) {
    engine::PartialDownload out;
    std::string error;
    // The steps stop at the first that fails, and the target is replaced by the last one. Restart
    // and Write give no error text, so a failure there returns false without a log line.
    if (!out.Open(path, error) || !out.Restart("") || !out.Write(text.data(), text.size()) || !out.CommitOpen(error)) {
        if (!error.empty()) Util::LogError(error);
        return false;
    }
    return true;
}

void showTip(UpdateTipType type) {
    // Without a panel the tip is dropped, so callers need not check for one.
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
    for (std::string& name : ResourceList::Split(games, ';')) gameFileList.push_back(std::move(name));
}

void ResLoaderManager::OnDestroy() {
    // Detached before the base class goes, because completions still queued hold a copy of the
    // link and would otherwise call into a manager that is being torn down.
    link_->Detach();
    BaseManager<ResLoaderManager>::OnDestroy();
}

std::string ResLoaderManager::TimeStamp(const std::tm& t) {
    // On the 12-hour clock both 0 and 12 give 12, and 13 gives 1.
    const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_min, t.tm_mday, hour12,
                  t.tm_min, t.tm_sec);
    return buffer;
}

// Formats as hh:mm:ss, with seven decimals only if there is a fraction: 3661.5 s is 36615000000
// ticks, so whole is 3661, fraction is 5000000 and the result "01:01:01.5000000". Hours are not
// folded into days: 90000 s gives "25:00:00".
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

// Returns 0 for an absent list or a bad header, so any positive server version counts as newer and
// the update runs in full.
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
    // Only the first line is parsed; in a text without a line break, find gives npos and substr
    // takes it all.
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
        // The new request is not stored before this call, so it is the running update that ends as
        // failed: its coroutine is stopped and isMainRes still tells whether a tip is shown.
        DownLoadEnd(false);
        return;
    }
    isLoading = true;
    loadProcess = 0;
    isMainRes = _isMainRes;
    {
        // Completions of earlier downloads may still come in on other threads, so even this reset
        // needs the lock.
        std::lock_guard lock(SyncRoot());
        downloadFiles.clear();
    }
    loadFileName = fileName;
    loadResCount = 0;
    peakInFlight_ = 0;
    ReStartUpdate();
}

void ResLoaderManager::ReStartUpdate() {
    // Counted before the test: with maxErrorCount at 3, calls one to three start an attempt and
    // the fourth ends the update. StartUpdateRes sets the count back to 0.
    loadResCount += 1;
    if (loadResCount > maxErrorCount) {
        DownLoadEnd(false);
        return;
    }
    StartCoroutine(OnUpdateResource());
}

// Ends the update in one of four ways: main success hands over to GameManager, main failure shows
// a tip, game success registers the list name, and game failure just clears isLoading.
// StopAllCoroutines also drops retries still waiting in RequestLater.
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

// Registering a name twice keeps one entry, but the settings are written again either way. The
// joined form "a;b;" is what Start splits, and the empty piece after the last ';' is passed over
// where the names are used.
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
    // A file stays in startDownFiles through its retries and enters downloadFiles once, when it is
    // committed. The difference is therefore what the attempt still waits for, including files
    // pausing before a retry.
    return static_cast<int>(startDownFiles.size() - downloadFiles.size());
}

int ResLoaderManager::FailureTips() {
    std::lock_guard lock(SyncRoot());
    return failureTips_;
}

void ResLoaderManager::ListFailed() {
    UpdateFailure::Clear();
    // In this network state the main update stops with its own tip and starts no further attempt;
    // otherwise the failure uses up one attempt like any other.
    if (Util::CheckNetWork() == 1 && isMainRes) {
        isLoading = false;
        showTip(UpdateTipType::ConnenctionFailed);
        return;
    }
    ReStartUpdate();
}

void ResLoaderManager::AttemptFailed(UpdateFailureKind kind, const std::string& reason) {
    Util::LogError(reason);
    // The next attempt's ResetAttempt clears this again, so the reason outlasts the update only if
    // the attempts are used up. The order matters: it must be set before ReStartUpdate.
    UpdateFailure::Set(kind, reason);
    ReStartUpdate();
}

// False means that the failure has been dealt with, by a new attempt or a tip. The calling
// coroutine must then leave at once, or two attempts would work on the same maps.
bool ResLoaderManager::Fetched(const engine::WebRequest& request) {
    if (request.error().empty()) return true;
    const std::string failure = "LoadUpdate failed: " + request.url() + " --> " + request.error();
    if (request.tooLarge()) {
        // The server's fault, not the network's.
        AttemptFailed(UpdateFailureKind::ListTooLarge, failure + " (max_list_bytes)");
    } else {
        Util::LogError(failure);
        ListFailed();
    }
    return false;
}

// Fills text before the signature is judged, so a caller may use it only when this returns true.
// On false the next step is already under way, as with Fetched.
bool ResLoaderManager::Trusted(const std::string& name, const SignedListFetch& fetched, std::string& text) {
    if (!Fetched(fetched.list())) return false;
    text = fetched.list().text();
    const std::string why = fetched.Distrust(name, text);
    if (why.empty()) return true;
    AttemptFailed(UpdateFailureKind::Untrusted, "签名校验失败: " + why);
    return false;
}

std::vector<std::string> ResLoaderManager::ReservedNames() const {
    std::vector<std::string> names = {"files.txt", loadFileName, "unity-app-force-update",
                                      PatchList::ListName("files.txt"), PatchList::ListName(loadFileName)};
    for (const std::string& game : gameFileList)
        if (!game.empty()) names.push_back(game);
    // The count is fixed before the loop because the loop appends to the same vector; testing
    // names.size() instead would go on to ".sig.sig" without end. With one game list, six names
    // become twelve.
    const size_t lists = names.size();
    for (size_t i = 0; i < lists; ++i) names.push_back(names[i] + ".sig");
    return names;
}

// Runs one attempt. An early co_return follows a helper that has already arranged the retry or the
// tip. The new main list is written last, so an interrupted run still finds the old version on
// disk and goes through the files again, skipping those that already match.
engine::FrameTask ResLoaderManager::OnUpdateResource() {
    url = AppConst::WebUrl();
    std::string stamp = newStamp();
    const std::string listUrl = url + loadFileName + "?v=" + stamp;
    const auto started = std::chrono::steady_clock::now();
    Util::LogWarning("LoadUpdate---->>>" + listUrl);
    ResetAttempt();
    const bool signedLists = ListsAreSigned();
    const uint64_t limit = AppConst::MaxListBytes;

    std::error_code ec;
    {
        SignedListFetch main(url + loadFileName, stamp, signedLists, limit);
        co_await main;
        if (!Trusted(loadFileName, main, filesText)) co_return;
    }  // the text is ours now
    fs::create_directories(dataPath, ec);
    ResourceList list;
    std::string error;
    // The list keeps views into filesText, so that member must stay unchanged until the attempt is
    // over.
    if (!list.SetMain(filesText, error)) {
        AttemptFailed(UpdateFailureKind::ListRefused, error);
        co_return;
    }
    // Has to come before the version test below, which reads the server version this call stores.
    TakeListHeader(list);

    // When the local list is as new as the server's, no file is looked at and the code goes
    // straight on to storing the lists.
    if (AppConst::SeverResVersion > GetLocalResVersion(loadFileName)) {
        // The list views these texts: they live as long as the attempt.
        std::deque<std::string> gameTexts;
        if (isMainRes && !gameFileList.empty()) {
            const std::vector<std::string> names = gameFileList;  // the list may grow while we wait
            for (const std::string& name : names) {
                if (name.size() < 2) continue;
                stamp = newStamp();
                SignedListFetch game(url + name, stamp, signedLists, limit);
                co_await game;
                std::string fetchedText;
                if (!Trusted(name, game, fetchedText)) co_return;
                // A deque leaves its elements in place as it grows. In a vector the strings would
                // move, and views into short ones, which are stored inside the string object,
                // would dangle.
                const std::string& text = gameTexts.emplace_back(std::move(fetchedText));
                list.AddGameList(text);
                // A second copy, because gameTexts ends with this block while the game lists are
                // stored after it.
                gamesText.emplace(name, text);
            }
        }
        {
            // OnThreadEvent divides by fileCount on completion threads, hence the lock.
            std::lock_guard lock(SyncRoot());
            fileCount = list.PieceCount();
        }
        // The whole list is checked before the first file is touched.
        if (!list.Validate(dataPath, ReservedNames(), error)) {
            AttemptFailed(UpdateFailureKind::ListRefused, error);
            co_return;
        }
        bool patchListAsked = false;
        for (const ResourceEntry& entry : list.Entries()) {
            const std::string localfile = ResourceList::Trim(dataPath + std::string(entry.path));
            if (!PrepareTarget(entry, localfile)) co_return;
            const std::string fileUrl = url + urlPath(std::string(entry.path)) + "?v=" + stamp;
            // A differing file stays until a verified download is renamed over it.
            const FileCheck held = fs::exists(localfile, ec) ? VerifyFile(localfile, entry) : FileCheck{};
            if (held.matches) {
                engine::PartialDownload::Discard(localfile);
                continue;
            }
            // A partial that was complete already is now in place, so nothing is started and the
            // file does not enter the in-flight count.
            if (TakeWholePartial(localfile, entry)) continue;
            if (!held.digest.empty() && !patchListAsked) {
                // Asked for only once a file could be patched: a fresh install never needs it.
                patchListAsked = true;
                // This fetch does not go through Trusted, so a patch list that cannot be had uses
                // up no attempt; the files are then downloaded whole.
                SignedListFetch patchList(url + PatchList::ListName(loadFileName), stamp, signedLists, limit);
                co_await patchList;
                // Taken after the wait, not before: a lock held across co_await would keep
                // completions out for whole frames.
                std::lock_guard lock(SyncRoot());
                patches_.Accept(loadFileName, patchList, list);
            }
            // Both ways of starting are followed by the same wait, which yields frame by frame
            // until fewer than concurrentCount files are open.
            if (StartPatch(entry, localfile, held.digest, fileUrl)) {
                while (InFlight() >= concurrentCount) co_await engine::EndOfFrame{};
                continue;
            }
            StartDownload(entry, localfile, fileUrl);
            while (InFlight() >= concurrentCount) co_await engine::EndOfFrame{};
        }
        while (InFlight() > 0) co_await engine::EndOfFrame{};
    }

    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // A timing figure the design logs at error level; the tag lets a filter tell it from faults.
    engine::Log::tagged(engine::LogLevel::Error, "timing", "下载用时间:" + FormatElapsed(elapsed));
    // Stored only after the wait for the downloads has ended, since the version in this file is
    // what later runs compare. If the write fails, a new attempt finds the finished files matching
    // and has little left to fetch.
    if (!writeReplacing(dataPath + loadFileName, filesText)) {
        AttemptFailed(UpdateFailureKind::CannotStore, "cannot write " + dataPath + loadFileName);
        co_return;
    }
    if (isMainRes) {
        for (const auto& [name, text] : gamesText) {
            writeReplacing(dataPath + name, text);  // a failure here is ignored
            co_await engine::EndOfFrame{};
        }
    }
    // Reads the lists back from disk, so it has to follow the writes above.
    RemoveUnlistedPartials();
    // Must stay the last step: it stops all coroutines, this one included.
    DownLoadEnd(true);
}

void ResLoaderManager::ResetAttempt() {
    {
        std::lock_guard lock(SyncRoot());
        // The number marks waiting retries and patch jobs as belonging to an ended attempt. Whole
        // downloads are recognised by their path missing from md5FileMap, which is why the map is
        // emptied under the same lock.
        ++attempt_;
        startDownFiles.clear();
        downloadFiles.clear();
        filesSizeMap.clear();
        gamesText.clear();
        md5FileMap.clear();
        fileFailures_.clear();
        patches_.Reset(attempt_);
    }
    UpdateFailure::Clear();
}

bool ResLoaderManager::ListsAreSigned() {
    const bool signedLists = !AppConst::ResourcePublicKey.empty();
    if (!signedLists) {
        // The flag is static, so the warning comes once per process and not with each attempt.
        static std::once_flag warned;
        std::call_once(warned, [] {
            Util::LogWarning("resources are not signed: set resource_public_key to verify the resource lists");
        });
    }
    return signedLists;
}

void ResLoaderManager::TakeListHeader(const ResourceList& list) {
    AppConst::SeverResVersion = list.Version();
    if (isMainRes)
        if (UpdatePanel* panel = UpdatePanel::Instance()) panel->SetVersionTitle(list.Title());
}

// On false the attempt has already been failed and the caller must leave, as with Fetched.
bool ResLoaderManager::PrepareTarget(const ResourceEntry& entry, const std::string& localfile) {
    std::error_code ec;
    fs::create_directories(fs::path(localfile).parent_path(), ec);
    // A download that cannot even start reports nothing: refuse it here, or the attempt would wait forever.
    if (ec || fs::is_directory(localfile)) {
        AttemptFailed(UpdateFailureKind::CannotStore,
                      "cannot download " + ResourceList::Quote(entry.path) + " into " + ResourceList::Quote(localfile) +
                          (ec ? ": " + ec.message() : ": a folder of that name exists"));
        return false;
    }
    return true;
}

void ResLoaderManager::StartDownload(const ResourceEntry& entry, const std::string& localfile,
                                     const std::string& fileUrl) {
    {
        // Both maps must be filled before BeginDownload, which takes the size limit, the partial's
        // identity and the expected digest from them.
        std::lock_guard lock(SyncRoot());
        filesSizeMap[fileUrl] = entry.sizeKb;
        md5FileMap[localfile] = entry.Digest();
    }
    BeginDownload(fileUrl, localfile);
    {
        std::lock_guard lock(SyncRoot());
        startDownFiles.push_back(localfile);
        peakInFlight_ = std::max(peakInFlight_, static_cast<int>(startDownFiles.size() - downloadFiles.size()));
    }
}

// Rounds up to whole bytes: 12.5 KB gives 12800, and 0.3 KB is 307.2 and gives 308. Zero, negative
// and NaN sizes fail the comparison and give 0; an infinite size is cut to the cap before the
// cast.
uint64_t ResLoaderManager::ListedBytes(float sizeKb) {
    constexpr double most = 1e15;  // far beyond any disk, and no overflow below
    const double bytes = std::ceil(static_cast<double>(sizeKb) * 1024.0);
    return bytes > 0 ? static_cast<uint64_t>(std::min(bytes, most)) : 0;
}

uint64_t ResLoaderManager::DownloadLimit(float sizeKb) {
    // Sizes are rounded kilobytes: allow for that, never for a server that streams on and on.
    const uint64_t listed = ListedBytes(sizeKb);
    // One percent plus 4 KB of slack: 100 KB is 102400 bytes and may grow to 102400 + 1024 + 4096
    // = 107520. An entry listed with size 0 may still bring 4096 bytes.
    return listed + listed / 100 + 4096;
}

// Returns true only if the partial proved whole and was moved into place. On false the caller goes
// on to a patch or download, which may resume what is left here.
bool ResLoaderManager::TakeWholePartial(const std::string& localfile, const ResourceEntry& entry) {
    const int64_t held = engine::PartialDownload::Length(localfile);
    if (held < 0) return false;
    const uint64_t length = static_cast<uint64_t>(held);
    if (length > DownloadLimit(entry.sizeKb)) {
        Util::LogWarning("partial download longer than the listed size, discarded: " +
                         engine::PartialDownload::PartPath(localfile));
        engine::PartialDownload::Discard(localfile);
        return false;
    }
    // Saves hashing a partial that is clearly short. For 102400 listed bytes, 101375 held are
    // skipped and 101376 are hashed. Adding on the left avoids the wrap-around that subtracting
    // 1024 from a small unsigned size would give.
    if (length + 1024 < ListedBytes(entry.sizeKb)) return false;  // resumed by the download
    // Perhaps whole already (the run ended before its check): then it needs no byte more.
    // Otherwise it is resumed; a server with nothing more to send drops it then.
    std::string error;
    if (!VerifyFile(engine::PartialDownload::PartPath(localfile), entry).matches) return false;
    if (engine::PartialDownload::Commit(localfile, error)) return true;
    Util::LogError(error);
    return false;
}

void ResLoaderManager::RemoveUnlistedPartials() {
    std::set<std::string> listed;
    // The names of all registered games count too, so updating one list does not delete the
    // partials of another.
    std::vector<std::string> lists = gameFileList;
    lists.push_back("files.txt");
    lists.push_back(loadFileName);
    for (const std::string& name : lists) {
        if (name.size() < 2) continue;
        const auto pieces = ResourceList::SplitPieces(Util::GetFileText(dataPath + name));
        // Piece 0 is the header, so entries start at 1; the first field of an entry is its path.
        for (size_t k = 1; k < pieces.size(); ++k)
            listed.insert(ResourceList::Trim(ResourceList::Split(pieces[k], '|')[0]));
    }
    // Without trailing slashes, root.size() + 1 is exactly where the relative name starts: for
    // "/data/x/" the root is "/data/x", and "/data/x/a/b" gives "a/b".
    std::string root = dataPath;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    std::error_code ec;
    std::vector<fs::path> stale;
    // Links are neither followed nor resolved: only names inside the data folder are looked at.
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string full = it->path().string();
        std::error_code kind;
        if (full.size() <= root.size() + 1 || it->is_directory(kind)) continue;
        const std::string rel = full.substr(root.size() + 1);
        std::string target;
        if (!engine::PartialDownload::IsPartialName(rel, &target)) continue;
        // A partial stays if its target is listed, or if its own name is: a resource may itself be
        // called like a partial.
        if (!listed.count(rel) && !listed.count(target)) stale.push_back(it->path());
    }
    // Deleted after the walk, because removing files during it leaves open what the iterator still
    // sees.
    for (const fs::path& path : stale) fs::remove(path, ec);
    if (!stale.empty())
        Util::Log("removed " + std::to_string(stale.size()) + " partial download file(s) no list names");
}

// Serves first requests and retries alike and leaves startDownFiles alone, so a repeated file is
// not counted twice.
void ResLoaderManager::BeginDownload(const std::string& fileUrl, const std::string& file) {
    ThreadEvent ev;
    ev.Key = NotiConst::UPDATE_DOWNLOAD;
    ev.evParams = {fileUrl, file, "data"};
    ev.keepPartial = true;  // the target is replaced only once the whole file's MD5 matches
    std::string listed;
    {
        std::lock_guard lock(SyncRoot());
        const auto size = filesSizeMap.find(fileUrl);
        if (size != filesSizeMap.end()) ev.maxBytes = DownloadLimit(size->second);
        const auto md5 = md5FileMap.find(file);
        // A copy of the digest expected now. The list may change before the download ends, and
        // OnThreadEvent compares the two.
        if (md5 != md5FileMap.end()) listed = md5->second;
        // Made from digest and size together, so the identity changes when the list describes
        // other content under the same name.
        if (size != filesSizeMap.end() && md5 != md5FileMap.end())
            ev.partIdentity = engine::PartialIdentity::Of(md5->second, ListedBytes(size->second));
    }
    // The callback gets its own copy of the link instead of this, since it may run after
    // OnDestroy.
    auto link = link_;
    ThreadManager* threads = ThreadManager::Instance();
    if (!threads) return;
    threads->AddEvent(std::move(ev), [link, listed](const NotiData& data) {
        // Hashing needs no lock: downloads are verified side by side.
        FileCheck check;
        if (data.evName == NotiConst::UPDATE_DOWNLOAD) {
            const ResourceEntry entry{data.evPath, listed};
            check = VerifyFile(engine::PartialDownload::PartPath(data.evPath), entry);
        }
        link->with([&](ResLoaderManager& self) { self.OnThreadEvent(data, listed, check); });
    });
}

void ResLoaderManager::OnThreadEvent(const NotiData& data, const std::string& listed, const FileCheck& check) {
    std::lock_guard lock(SyncRoot());
    if (data.evName == NotiConst::UPDATE_DOWNLOAD) {
        const auto expected = md5FileMap.find(data.evPath);
        // Nothing is committed here, so the partial stays on disk for whichever attempt lists the
        // file next.
        if (expected == md5FileMap.end()) return;  // a late completion of an ended attempt
        // A download that outlived its attempt is judged by the list of the current one.
        const bool verified = listed == expected->second ? check.matches : check.digest == expected->second;
        std::string error;
        if (verified && !engine::PartialDownload::Commit(data.evPath, error)) {
            CountFailure();
            Util::LogError(error);
            Util::LogError("文件下载失败，重新下载文件：" + data.evPath);
            RequestAgain(data);
        } else if (verified) {
            // Success resets the pacing of this file; a later failure would start from the first
            // delay again.
            fileFailures_.erase(data.evPath);
            // The same file can complete twice, for example when a download of an ended attempt
            // comes in beside the current one. A second entry would make InFlight too small and
            // end the wait early.
            if (std::find(downloadFiles.begin(), downloadFiles.end(), data.evPath) == downloadFiles.end()) {
                downloadFiles.push_back(data.evPath);
                const auto size = filesSizeMap.find(data.evUrl);
                downLoadSize = downLoadSize + (size == filesSizeMap.end() ? 0.0f : size->second);
                // The added 1 keeps the divisor above zero for an empty list. With fileCount 9,
                // five finished files give 500 / 10 = 50.
                loadProcess = static_cast<int>(downloadFiles.size() * 100 / static_cast<size_t>(fileCount + 1));
            }
        } else {
            engine::PartialDownload::Discard(data.evPath);  // resuming a wrong file would keep it wrong
            if (data.resumedWithoutValidator)
                Util::LogWarning(
                    "a partial resumed without a server validator did not give the listed MD5, "
                    "downloading the whole file: " +
                    data.evPath);
            CountFailure();
            Util::LogError("文件效验失败，重新下载文件：" + data.evPath);
            RequestAgain(data);
        }
    } else if (data.evName == NotiConst::UPDATE_ERROR) {
        if (md5FileMap.find(data.evPath) == md5FileMap.end()) return;  // a late completion of an ended attempt
        // Unlike a wrong digest, a broken transfer keeps its partial, so the next request can go
        // on from it.
        CountFailure();
        Util::LogError("文件下载失败，重新下载文件：" + data.evPath);
        RequestAgain(data);
    }
}

// Returns false, with nothing registered, when no patch can be planned; the caller then downloads
// the whole file. Otherwise the file counts as one started download, whether the patch or the
// fallback finishes it.
bool ResLoaderManager::StartPatch(const ResourceEntry& entry, const std::string& file, const std::string& heldMd5,
                                  const std::string& fileUrl) {
    std::optional<PatchJob> patch;
    {
        std::lock_guard lock(SyncRoot());
        patch = patches_.Plan(entry, file, heldMd5, url, fileUrl);
        if (!patch) return false;
        filesSizeMap[fileUrl] = entry.sizeKb;  // the fallback's
        // Entered under the patch's URL, in kilobytes like the others, so a patched file adds the
        // patch's size to downLoadSize and not the full size.
        filesSizeMap[patch->url] = static_cast<float>(patch->bytes / 1024.0);
        md5FileMap[file] = patch->expectedMd5;
        patches_.Start(file, *patch);
        startDownFiles.push_back(file);
    }
    BeginPatch(*patch, file);
    return true;
}

void ResLoaderManager::BeginPatch(const PatchJob& job, const std::string& file) {
    ThreadEvent ev;
    ev.Key = NotiConst::UPDATE_DOWNLOAD;
    ev.evParams = {job.url, job.staging, "data"};
    ev.keepPartial = true;  // a patch is only ever read from its partial
    // The patch list gives exact bytes, so there is no slack as in DownloadLimit.
    ev.maxBytes = job.bytes;
    ThreadManager* threads = ThreadManager::Instance();
    if (!threads) return;
    // Job and file are captured by value, since the entry in patches_ may be replaced or gone when
    // this runs. The first check spares an ended attempt the slow work of applying; OnPatchDone
    // checks again, because the attempt may end during that work.
    threads->AddEvent(std::move(ev), [link = link_, job, file](const NotiData& data) {
        bool current = false;
        link->with([&](ResLoaderManager& self) { current = self.patches_.IsCurrent(file, job.attempt); });
        if (!current) return;  // an ended attempt's
        PatchResult result;
        if (data.evName == NotiConst::UPDATE_DOWNLOAD)
            result = PatchApplier::Finish(job, file);  // no lock: it may take a while
        else result.downloadFailed = true;
        link->with([&](ResLoaderManager& self) { self.OnPatchDone(file, job.attempt, result); });
    });
}

void ResLoaderManager::OnPatchDone(const std::string& file, int attempt, const PatchResult& result) {
    std::lock_guard lock(SyncRoot());
    // Take removes the job, so a second completion for it finds nothing and returns; asking again
    // therefore needs Start once more.
    std::optional<PatchJob> job = patches_.Take(file, attempt);
    if (!job) return;
    if (result.downloadFailed && !job->resumed) {
        Util::LogWarning("patch download failed, asked for again: " + job->url);
        // Limits the patch to one repeat: a second failed download goes on to the whole file.
        job->resumed = true;
        patches_.Start(file, *job);
        BeginPatch(*job, file);
        return;
    }
    // The patch is of no further use whether it worked or not, so its partial goes in both cases.
    engine::PartialDownload::Discard(job->staging);
    if (result.ok) {
        // Reported as an ordinary completion, so that committing, counting and progress stay in
        // one place. The check is passed in as matched and the file is not hashed again here.
        NotiData done(NotiConst::UPDATE_DOWNLOAD, file);
        done.evUrl = job->url;  // the bytes that came are the patch's
        OnThreadEvent(done, job->expectedMd5, FileCheck{true, job->expectedMd5});
        return;
    }
    const std::string why = result.downloadFailed ? "its download failed twice" : result.reason;
    Util::LogWarning("patch not used for " + file + " (" + why + "): downloading the whole file");
    // The target's partial now holds the output of the failed patch, and the whole download would
    // resume from it. If the patch wrote nothing, an older partial is kept for resuming.
    if (result.wroteTarget) engine::PartialDownload::Discard(file);
    BeginDownload(job->fileUrl, file);
}

// Expects SyncRoot to be held, because it changes fileFailures_ and reads attempt_. The delay
// depends on how often this one file has failed since its last success or the start of the
// attempt.
void ResLoaderManager::RequestAgain(const NotiData& data) {
    const float delay = RetryPacing::Delay(++fileFailures_[data.evPath]);
    if (delay <= 0) {
        BeginDownload(data.evUrl, data.evPath);
        return;
    }
    // The wait runs in frame time on the main thread, so fixed-step runs pace the same way every time.
    engine::MainThread::post([link = link_, attempt = attempt_, fileUrl = data.evUrl, file = data.evPath, delay] {
        link->with(
            [&](ResLoaderManager& self) { self.StartCoroutine(self.RequestLater(attempt, fileUrl, file, delay)); });
    });
}

// The strings are taken by value so that the coroutine owns them; references would dangle after
// the first wait.
engine::FrameTask ResLoaderManager::RequestLater(int attempt, std::string fileUrl, std::string file, float delay) {
    co_await engine::Seconds{delay};
    {
        std::lock_guard lock(SyncRoot());
        // The update may have moved on during the wait. Without this test an old request would
        // start a download the new attempt does not count.
        if (attempt != attempt_ || !md5FileMap.count(file)) co_return;
    }
    BeginDownload(fileUrl, file);
}

// Counts failures over all files: the eleventh shows the tip and starts the count again, so the
// next tip comes with the twenty-second. The downloads themselves go on. The tip is posted because
// callers run on completion threads while the panel belongs to the main thread.
void ResLoaderManager::CountFailure() {
    errorCount += 1;
    if (errorCount > 10) {
        engine::MainThread::post([] { showTip(UpdateTipType::DownLoadFailed); });
        errorCount = 0;
        ++failureTips_;
    }
}

void ResLoaderManager::bindMembers(engine::ClassBinder<ResLoaderManager>& b) {
    b.field("isLoading", &ResLoaderManager::isLoading).doc("Whether an update is running.");
    b.field("concurrentCount", &ResLoaderManager::concurrentCount).doc("Most downloads in flight at once.");
    b.field("loadResCount", &ResLoaderManager::loadResCount)
        .doc("Attempts made in this update; past maxErrorCount the update ends as failed.");
    b.field("maxErrorCount", &ResLoaderManager::maxErrorCount).doc("Attempts after which the update ends as failed.");
    b.field("fileCount", &ResLoaderManager::fileCount).doc("The number of entries of the server's resource list.");
    // This value and loadProcess are read with load() because completions change them on other
    // threads; they are bound without a setter.
    b.property(
         "downLoadSize", +[](ResLoaderManager* m) { return m->downLoadSize.load(); }, nullptr)
        .doc("Kilobytes downloaded in this update.");
    b.property(
         "loadProcess", +[](ResLoaderManager* m) { return m->loadProcess.load(); }, nullptr)
        .doc("The update's progress in percent.");
    b.method("StartUpdateRes", &ResLoaderManager::StartUpdateRes)
        .doc("Starts updating from the list fileName; _isMainRes for the main resources.")
        .args("fileName", "_isMainRes");
    b.method("ReStartUpdate", &ResLoaderManager::ReStartUpdate)
        .doc("Starts a new attempt, or ends the update as failed past maxErrorCount attempts.");
    b.method("DownLoadEnd", &ResLoaderManager::DownLoadEnd)
        .doc("Ends the update: on success the main resources go on to the hot-fix load, else a tip.")
        .args("isSucess");
    b.method("AddGameFile", &ResLoaderManager::AddGameFile)
        .doc("Adds a file to the list of game files, kept in the settings.")
        .args("fileNmae");
    b.method("GetLocalResVersion", &ResLoaderManager::GetLocalResVersion)
        .doc("The resource version in the local list fileName.")
        .args("fileName");
    b.staticMethod(
         "get_Instance", +[]() -> ResLoaderManager* { return ResLoaderManager::Instance(); })
        .doc("The resource updater of the running shell, or null before it exists.")
        .bind();
}

NH_REGISTER_CLASS(ResLoaderManager, "GameWork.ResLoaderManager", engine::Behaviour);

}  // namespace GameWork
