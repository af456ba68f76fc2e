/*
 * Decides whether a changed file comes as a patch, and turns a downloaded patch into the new
 * file's partial. Reset begins an attempt, Accept fills the list, Plan looks up a job in it, and
 * Take hands out a stored job once. The attempt number ties completions to the current jobs.
 * Finish works from its arguments alone and touches none of that state.
 */
#include "startup/PatchApplier.h"

#include <filesystem>

#include "engine/hash/Md5.h"
#include "engine/patch/ZstdPatch.h"
#include "engine/web/PartialDownload.h"
#include "startup/ResLoaderManager.h"
#include "util/Util.h"

namespace GameWork {

void PatchApplier::Reset(int attempt) {
    list_.Clear();
    jobs_.clear();
    attempt_ = attempt;
}

void PatchApplier::Accept(const std::string& listName, const SignedListFetch& fetched, const ResourceList& resources) {
    const std::string name = PatchList::ListName(listName);
    const engine::WebRequest& request = fetched.list();
    if (!request.error().empty()) {
        Util::Log("no patch list " + name + " (" + request.error() + "): changed files come whole");
        return;
    }
    const std::string text = request.text();
    // The text is checked before it is parsed, so a distrusted list never reaches list_.
    if (const std::string why = fetched.Distrust(name, text); !why.empty()) {
        Util::LogWarning("patch list ignored, changed files come whole: " + why);
        return;
    }
    std::string error;
    if (!list_.Parse(text, resources.Version(), error)) {
        Util::LogWarning("patch list ignored, changed files come whole: " + error);
        return;
    }
    list_.DropStagingClashes(resources.Entries());
    Util::Log(name + ": " + std::to_string(list_.Size()) + " patch(es)");
}

std::optional<PatchJob> PatchApplier::Plan(const ResourceEntry& entry, const std::string& localfile,
                                           const std::string& heldMd5, const std::string& baseUrl,
                                           const std::string& fileUrl) {
    if (heldMd5.empty()) return std::nullopt;
    const PatchEntry* patch = list_.Find(entry.path, heldMd5);
    if (!patch) return std::nullopt;
    // An earlier run's resumable partial of the whole file may need fewer bytes than the patch.
    std::error_code ec;
    const bool resumable = std::filesystem::exists(engine::PartialDownload::ValidatorPath(localfile), ec);
    const int64_t held = resumable ? engine::PartialDownload::Length(localfile) : -1;
    const uint64_t listed = ResLoaderManager::ListedBytes(entry.sizeKb);
    // Example: 1000000 bytes listed, 900000 held and a patch of 150000. The 100000 left cost less,
    // so the whole file is resumed. The held >= listed test comes first because the unsigned
    // subtraction would wrap.
    if (held > 0 && (static_cast<uint64_t>(held) >= listed || listed - static_cast<uint64_t>(held) <= patch->bytes))
        return std::nullopt;
    PatchJob job;
    job.expectedMd5 = entry.Digest();
    job.url = baseUrl + PatchList::PatchPath(heldMd5, job.expectedMd5);  // hex digits only: nothing to escape
    job.fileUrl = fileUrl;
    job.staging = PatchList::StagingPath(localfile);
    job.patchMd5 = patch->patchMd5;
    job.bytes = patch->bytes;
    job.maxOutput = ResLoaderManager::DownloadLimit(entry.sizeKb);
    job.attempt = attempt_;
    return job;
}

std::optional<PatchJob> PatchApplier::Take(const std::string& localfile, int attempt) {
    const auto it = jobs_.find(localfile);
    // A completion from an earlier attempt gets nothing, even if the current attempt has a job for
    // the same file.
    if (attempt != attempt_ || it == jobs_.end()) return std::nullopt;
    PatchJob job = std::move(it->second);
    jobs_.erase(it);
    return job;
}

bool PatchApplier::IsCurrent(const std::string& localfile, int attempt) const {
    return attempt == attempt_ && jobs_.count(localfile) > 0;
}

PatchResult PatchApplier::Finish(const PatchJob& job, const std::string& localfile) {
    PatchResult result;
    const std::string patchFile = engine::PartialDownload::PartPath(job.staging);
    const ResourceEntry patchEntry{job.url, job.patchMd5};
    // Checked before the target's partial is opened, so a bad patch leaves that partial as it was.
    if (!VerifyFile(patchFile, patchEntry).matches) {
        result.reason = "the patch's MD5 differs from the patch list";
        return result;
    }
    engine::PartialDownload out;
    std::string error;
    if (!out.Open(localfile, error) || !out.Restart("")) {
        result.reason = "cannot write the partial: " + (error.empty() ? localfile : error);
        return result;
    }
    // Set once output may exist, so the caller knows to drop the partial if a later step fails.
    result.wroteTarget = true;
    engine::Md5 md5;
    const bool applied = engine::ZstdPatch::Apply(
        localfile, patchFile, job.maxOutput,
        [&](const char* data, size_t n) {
            // Hashes the bytes as they are written, which saves reading the result again.
            md5.update(data, n);
            return out.Write(data, n);
        },
        error);
    // A failed close counts as an error even after a good apply; if applying failed, its own
    // message is kept.
    if (!out.Close() && applied) error = "cannot write the partial of " + localfile;
    if (!applied || !error.empty()) {
        result.reason = "cannot apply it: " + error;
        return result;
    }
    if (md5.finishHex() != job.expectedMd5) {
        result.reason = "the patched file's MD5 differs from the resource list";
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace GameWork
