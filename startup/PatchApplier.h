// Delta updates of one attempt: whether a changed file comes as a patch, and
// turning a downloaded patch into the file. The patch list is optional and
// outside input: a missing, unsigned (when resource_public_key is set),
// badly signed or malformed list only means whole files. A patch is chosen
// when the list names one from the MD5 the player holds and it costs fewer
// bytes than resuming the whole file would. The patch itself stays in its
// partial ("<target>.patch.part"); a failed download is resumed once, as a
// file's is, before the whole file is asked for. Applying it
// writes the target's partial, which replaces the target only once its MD5
// matches the resource list. Applying runs on a completion thread, bounded by
// the patch window (engine::ZstdPatch). The plan and the jobs are guarded by
// the updater's lock; Finish takes none.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/web/WebRequest.h"
#include "startup/PatchList.h"
#include "startup/ResourceList.h"
#include "startup/SignedListFetch.h"

namespace GameWork {

struct PatchJob {
    std::string url;      // the patch
    std::string fileUrl;  // the whole file, the fallback
    std::string staging;  // local path whose partial receives the patch
    std::string patchMd5;
    std::string expectedMd5;  // the resource list's MD5 of the result
    uint64_t bytes = 0;       // the patch's listed size
    uint64_t maxOutput = 0;   // the most bytes the result may have
    int attempt = 0;
    bool resumed = false;  // the download failed once and was asked for again
};

struct PatchResult {
    bool ok = false;
    bool downloadFailed = false;
    bool wroteTarget = false;  // the target's partial holds the patch's output (drop it on failure)
    std::string reason;        // why the patch was not used
};

class PatchApplier {
public:
    // A new attempt: no list, no jobs.
    void Reset(int attempt);
    // Takes the fetched patch list of the attempt's resource list, or logs why whole files are used.
    void Accept(const std::string& listName, const SignedListFetch& fetched, const ResourceList& resources);
    // A patch job for a file that differs, or none (the whole file then).
    std::optional<PatchJob> Plan(const ResourceEntry& entry, const std::string& localfile, const std::string& heldMd5,
                                 const std::string& baseUrl, const std::string& fileUrl);
    void Start(const std::string& localfile, const PatchJob& job) { jobs_[localfile] = job; }
    // The job of localfile, removed; none when it belongs to an ended attempt.
    std::optional<PatchJob> Take(const std::string& localfile, int attempt);
    bool IsCurrent(const std::string& localfile, int attempt) const;
    size_t Usable() const { return list_.Size(); }

    // Checks the downloaded patch, applies it into localfile's partial and
    // checks the result against the resource list (any thread, no lock).
    static PatchResult Finish(const PatchJob& job, const std::string& localfile);

private:
    PatchList list_;
    std::map<std::string, PatchJob> jobs_;
    int attempt_ = 0;
};

}  // namespace GameWork
