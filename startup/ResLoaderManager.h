// The resource updater: fetches the server's resource list, downloads every
// file whose MD5 differs (at most concurrentCount in flight), verifies each
// download on the completion threads and re-requests it until it matches,
// and replaces the local list only at the very end of a successful attempt.
// A file that keeps failing is asked for again at a growing pace. Lists are
// bounded in size and checked whole (ResourceList) before any file is touched.
// Downloads go into "<target>.part", kept and resumed across failures and
// runs; a target is replaced only by renaming a partial whose MD5 matched.
// The update screen reads isLoading, loadProcess and downLoadSize every frame.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/tasks/FrameTask.h"
#include "engine/web/WebRequest.h"
#include "util/BaseManager.h"
#include "startup/CompletionLink.h"
#include "startup/NotiData.h"
#include "startup/PatchApplier.h"
#include "startup/ResourceList.h"
#include "startup/SignedListFetch.h"
#include "startup/UpdateFailure.h"

namespace GameWork {

// Names: the members are the design's, except the shell's own SyncRoot, InFlight, PeakInFlight,
// FailureTips, GameFileList, TimeStamp, FormatElapsed, ListedBytes, DownloadLimit and the private
// steps of an attempt.
class ResLoaderManager : public BaseManager<ResLoaderManager> {
public:
    ResLoaderManager();

    bool isLoading = false;
    int concurrentCount = 32;
    int loadResCount = 0;
    int maxErrorCount = 3;
    int fileCount = 0;
    // Written by completion threads under the lock, read by the screen without it.
    std::atomic<float> downLoadSize{0};
    std::atomic<int> loadProcess{100};
    std::map<std::string, float> filesSizeMap;
    std::map<std::string, std::string> md5FileMap;

    void StartUpdateRes(const std::string& fileName, bool _isMainRes);
    void ReStartUpdate();
    void DownLoadEnd(bool isSucess);
    void AddGameFile(const std::string& fileNmae);
    int GetLocalResVersion(const std::string& fileName);

    // The manager's lock, shared with the download completion threads.
    std::recursive_mutex& SyncRoot() { return link_->mutex(); }
    // Downloads started and not yet verified in the current attempt.
    int InFlight();
    // Most downloads in flight seen in the current update (tests).
    int PeakInFlight() const { return peakInFlight_; }
    // DownLoadFailed tips raised by failed downloads in this run (tests).
    int FailureTips();
    const std::vector<std::string>& GameFileList() const { return gameFileList; }

    // "yyyymmddhhmmss" with minutes for "mm" and the 12-hour clock: no month.
    static std::string TimeStamp(const std::tm& local);
    // hh:mm:ss, then "." and seven digits when the fraction is not zero.
    static std::string FormatElapsed(double seconds);
    // A listed size in bytes, and the most a download of it may write.
    static uint64_t ListedBytes(float sizeKb);
    static uint64_t DownloadLimit(float sizeKb);

    static void bindMembers(engine::ClassBinder<ResLoaderManager>& b);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::FrameTask OnUpdateResource();
    // Steps of an update attempt.
    void ResetAttempt();
    // True when lists are verified (a public key is set); warns once when they are not.
    static bool ListsAreSigned();
    void TakeListHeader(const ResourceList& list);
    // False (the attempt failed) when the file's folder cannot be made or a folder has its name.
    bool PrepareTarget(const ResourceEntry& entry, const std::string& localfile);
    void StartDownload(const ResourceEntry& entry, const std::string& localfile, const std::string& fileUrl);
    void BeginDownload(const std::string& url, const std::string& file);
    // check: the finished file against listed, the digest the download was started for.
    void OnThreadEvent(const NotiData& data, const std::string& listed, const FileCheck& check);
    // A changed file as a patch, when the patch list has one worth it; any
    // failure falls back to the whole file, once. False: download it whole.
    bool StartPatch(const ResourceEntry& entry, const std::string& file, const std::string& heldMd5,
                    const std::string& fileUrl);
    void BeginPatch(const PatchJob& job, const std::string& file);
    void OnPatchDone(const std::string& file, int attempt, const PatchResult& result);
    void CountFailure();
    // A failed file again: at once after its first failure, later at a growing pace.
    void RequestAgain(const NotiData& data);
    engine::FrameTask RequestLater(int attempt, std::string fileUrl, std::string file, float delay);
    // Moves an earlier run's whole, matching partial into place; drops one that cannot belong to the entry.
    bool TakeWholePartial(const std::string& localfile, const ResourceEntry& entry);
    // At the end of a successful update: partials whose target no list names go.
    void RemoveUnlistedPartials();
    // A list could not be fetched: without network the main update ends on a tip, else the next attempt.
    void ListFailed();
    // The attempt is refused for a reason other than the network: logged, shown beside the tip, next attempt.
    void AttemptFailed(UpdateFailureKind kind, const std::string& reason);
    // False (the failure handled) when the request failed.
    bool Fetched(const engine::WebRequest& request);
    // The list came (else Fetched handled it) and, for signed lists, its signature holds (else the
    // attempt failed); text: the list's.
    bool Trusted(const std::string& name, const SignedListFetch& fetched, std::string& text);
    // Files of the updater itself that no list entry may name.
    std::vector<std::string> ReservedNames() const;

    std::vector<std::string> startDownFiles;
    std::vector<std::string> downloadFiles;
    std::string loadFileName;
    std::string dataPath;
    std::string url;
    bool isMainRes = false;
    std::string filesText;
    std::map<std::string, std::string> gamesText;
    std::vector<std::string> gameFileList;
    int errorCount = 0;
    int peakInFlight_ = 0;
    int failureTips_ = 0;
    int attempt_ = 0;                          // under the lock: retries of an ended attempt are dropped
    std::map<std::string, int> fileFailures_;  // local path -> failures in a row, under the lock
    PatchApplier patches_;                     // under the lock

    std::shared_ptr<CompletionLink<ResLoaderManager>> link_;
};

}  // namespace GameWork
