/*
 * Parses, looks up and writes the text list that says which patch leads from a held file to the
 * listed one. Parse fills a map keyed by name and old MD5, DropStagingClashes then removes patches
 * whose download files would collide with listed files, and Find answers from what is left. Parse
 * builds its result aside, so a refused text leaves the map empty.
 */
#include "startup/PatchList.h"

#include <unordered_set>

namespace GameWork {

namespace {

bool isMd5(std::string_view s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

bool parseBytes(const std::string& s, uint64_t& out) {
    // Fifteen digits at most stay far below the 64-bit limit, so stoull cannot overflow; "0" gets
    // past this line and is refused by the return.
    if (s.empty() || s.size() > 15 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoull(s);
    return out > 0;
}

}  // namespace

// A name taken in by Parse cannot hold '|', since its line was split there, so name and digest
// never run together. Lower-casing lets either spelling of an MD5 find the same patch.
std::string PatchList::key(std::string_view name, std::string_view md5) {
    std::string k(name);
    k += '|';
    k += ResourceList::LowerHex(md5);
    return k;
}

std::string PatchList::PatchPath(std::string_view oldMd5, std::string_view newMd5) {
    return "patches/" + ResourceList::LowerHex(oldMd5) + "-" + ResourceList::LowerHex(newMd5) + ".zst";
}

std::string PatchList::Line(const PatchEntry& e) {
    return e.name + "|" + e.oldMd5 + "|" + e.patchMd5 + "|" + std::to_string(e.bytes);
}

bool PatchList::Parse(const std::string& text, int resourceVersion, std::string& error) {
    entries_.clear();
    const std::vector<std::string> lines = ResourceList::SplitPieces(text);
    const std::vector<std::string> header = ResourceList::Split(lines[0], '|');
    int version = 0;
    if (header.size() != 2 || ResourceList::Trim(header[0]) != "version" ||
        !ResourceList::ParseInt32(header[1], version)) {
        error = "patch list header is not \"version|N\": " + ResourceList::Quote(lines[0]);
        return false;
    }
    if (version != resourceVersion) {
        error = "patch list is for version " + std::to_string(version) + ", the resource list is version " +
                std::to_string(resourceVersion);
        return false;
    }
    std::unordered_map<std::string, PatchEntry> entries;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (ResourceList::Trim(lines[i]).empty()) continue;
        const std::vector<std::string> f = ResourceList::Split(lines[i], '|');
        PatchEntry e;
        // An empty why means the line is accepted, so a refusing branch has to fill it; the branch
        // with no body relies on IsSafeRelativePath for that.
        std::string why;
        if (f.size() != 4) {
            why = "it needs four fields";
        } else if (e.name = ResourceList::Trim(f[0]); !ResourceList::IsSafeRelativePath(e.name, why)) {
        } else if (!isMd5(ResourceList::Trim(f[1])) || !isMd5(ResourceList::Trim(f[2]))) {
            why = "an MD5 is not 32 hexadecimal digits";
        } else if (!parseBytes(ResourceList::Trim(f[3]), e.bytes)) {
            why = "the patch size is not a positive number of bytes";
        }
        if (why.empty()) {
            e.oldMd5 = ResourceList::LowerHex(ResourceList::Trim(f[1]));
            e.patchMd5 = ResourceList::LowerHex(ResourceList::Trim(f[2]));
            // The digest is lower-case by now, so two lines for one file that differ just in hex
            // case also count as twice.
            if (!entries.emplace(key(e.name, e.oldMd5), e).second) why = "it names a patch twice";
        }
        if (!why.empty()) {
            error = "patch list line refused (" + why + "): " + ResourceList::Quote(lines[i]);
            return false;
        }
    }
    entries_ = std::move(entries);
    return true;
}

void PatchList::DropStagingClashes(const std::vector<ResourceEntry>& listed) {
    if (entries_.empty()) return;
    std::unordered_set<std::string> blocked;
    for (const ResourceEntry& e : listed) {
        for (const std::string_view suffix : {".patch", ".patch.part", ".patch.part.validator"}) {
            // With "a/b.bin.patch.part" listed, the second suffix matches and "a/b.bin" is
            // blocked. A path that is nothing but a suffix blocks no name.
            if (e.path.size() > suffix.size() && e.path.ends_with(suffix))
                blocked.emplace(e.path.substr(0, e.path.size() - suffix.size()));
        }
    }
    if (blocked.empty()) return;
    std::erase_if(entries_, [&](const auto& kv) { return blocked.count(kv.second.name) > 0; });
}

// The pointer looks into the map, so it must not be kept across Parse, Clear or
// DropStagingClashes.
const PatchEntry* PatchList::Find(std::string_view name, std::string_view heldMd5) const {
    const auto it = entries_.find(key(name, heldMd5));
    return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace GameWork
