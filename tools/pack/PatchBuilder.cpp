/*
 * Compares the files listed in a new release with their copies in an old one and writes a patch
 * for changed files where it pays. buildPatches takes the entries from newDir's files.txt, and
 * each one is passed over, ends the run through fail, or adds a patch file and a line to the text
 * in out. The list goes to disk after the last entry, so a run that fails midway may leave patches
 * but writes no list. Signing is up to the caller, which gets the path through listPath.
 */
#include "tools/pack/PatchBuilder.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/hash/Md5.h"
#include "engine/patch/ZstdPatch.h"
#include "startup/PatchList.h"
#include "startup/ResourceList.h"

namespace fs = std::filesystem;
using GameWork::FileCheck;
using GameWork::PatchEntry;
using GameWork::PatchList;
using GameWork::ResourceEntry;
using GameWork::ResourceList;
using GameWork::VerifyFile;

namespace pack {

namespace {

bool readFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return static_cast<bool>(in) || in.eof();
}

// The folder step's error is not looked at: if the folder could not be made, opening the file
// fails and gives false.
bool writeFile(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

bool fail(const std::string& message) {
    std::fprintf(stderr, "norhaven-pack: %s\n", message.c_str());
    return false;
}

}  // namespace

// The pattern has to match the whole path, so another file under patches/, say patches/notes.txt,
// still counts as a resource.
bool isPatchOutput(const std::string& rel) {
    static const std::regex patch("patches/[0-9a-f]{32}-[0-9a-f]{32}\\.zst");
    return rel == "files.txt.patches" || rel == "files.txt.patches.sig" || std::regex_match(rel, patch);
}

bool buildPatches(const PatchOptions& options, fs::path& listPath) {
    std::string listText, error;
    if (!readFile(options.newDir / "files.txt", listText))
        return fail("cannot read " + (options.newDir / "files.txt").string() + " (run norhaven-pack list first)");
    const std::vector<std::string> pieces = ResourceList::SplitPieces(listText);
    int version = 0;
    std::string title;
    if (!ResourceList::ParseHeader(pieces[0], version, title, error)) return fail(error);

    std::string out = PatchList::Header(version);
    size_t patches = 0, skipped = 0;
    uint64_t patchBytes = 0, changedBytes = 0;
    for (size_t i = 1; i < pieces.size(); ++i) {
        if (ResourceList::Trim(pieces[i]).empty()) continue;
        ResourceEntry entry;
        if (!ResourceList::ParseEntry(pieces[i], entry, error)) return fail(error);
        const std::string name(entry.path);
        const std::string newMd5 = entry.Digest();
        const fs::path oldFile = options.oldDir / name;
        std::error_code ec;
        // symlink_status does not follow links, so a link in the old folder gets no patch either.
        if (!fs::is_regular_file(fs::symlink_status(oldFile, ec))) continue;  // new in this release
        const FileCheck old = VerifyFile(oldFile.string(), entry);
        const std::string& oldMd5 = old.digest;
        // An empty digest means the old copy could not be read. The digest also becomes half of
        // the patch's name, so this is settled first.
        if (oldMd5.empty()) return fail("cannot read " + oldFile.string());
        if (old.matches) continue;
        std::string oldBytes, newBytes, patch;
        if (!readFile(oldFile, oldBytes) || !readFile(options.newDir / name, newBytes))
            return fail("cannot read " + name);
        // The patch is named after the listed MD5, so a file edited since the list was made must
        // stop the run.
        if (engine::Md5::ofText(newBytes) != newMd5)
            return fail((options.newDir / name).string() +
                        " differs from its files.txt entry (run norhaven-pack list again)");
        // Counted before the patch is tried, so the summary's total includes changed files that
        // end up without one.
        changedBytes += newBytes.size();
        if (!engine::ZstdPatch::Create(oldBytes, newBytes, patch, error)) {
            std::printf("%s: no patch (%s)\n", name.c_str(), error.c_str());
            ++skipped;
            continue;
        }
        // Not worth a request of its own unless it saves a fifth of the file.
        if (patch.size() * 5 > newBytes.size() * 4) {
            // For a file of 1000 bytes, a patch of 800 is kept (4000 is not above 4000) and one of
            // 801 is dropped (4005 is).
            std::printf("%s: no patch (%zu bytes for a file of %zu)\n", name.c_str(), patch.size(), newBytes.size());
            ++skipped;
            continue;
        }
        // The path depends on the two digests alone, so entries with equal old and new contents
        // share one patch file but get a line each.
        const fs::path patchFile = options.outDir / PatchList::PatchPath(oldMd5, newMd5);
        if (!writeFile(patchFile, patch)) return fail("cannot write " + patchFile.string());
        PatchEntry line{name, oldMd5, engine::Md5::ofText(patch), patch.size()};
        out += "\n" + PatchList::Line(line);
        ++patches;
        patchBytes += patch.size();
    }
    listPath = options.outDir / PatchList::ListName("files.txt");
    std::error_code ec;
    // A signature of the former list would not fit the new text. It goes first, and having none is
    // no error.
    fs::remove(fs::path(listPath.string() + ".sig"), ec);
    if (!writeFile(listPath, out)) return fail("cannot write " + listPath.string());
    std::printf("%zu patch(es), %llu bytes for %llu bytes of changed files; %zu changed file(s) without a patch\n",
                patches, static_cast<unsigned long long>(patchBytes), static_cast<unsigned long long>(changedBytes),
                skipped);
    return true;
}

}  // namespace pack
