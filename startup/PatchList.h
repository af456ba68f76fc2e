// The patch list "files.txt.patches" beside a resource list: a header
// "version|N" naming the list version the patches lead to, then one
// "name|old md5|patch md5|patch bytes" line per patch. A patch turns the file
// of that name with the old MD5 into the listed file; it is served at
// "patches/<old md5>-<new md5>.zst", a name that never changes meaning, so
// caches may keep it. Names are only looked up against the checked resource
// list, never used as paths of their own. The packer writes lists with the
// same helpers, so both sides agree on the form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "startup/ResourceList.h"

namespace GameWork {

struct PatchEntry {
    std::string name;
    std::string oldMd5;    // lower-case hex
    std::string patchMd5;  // lower-case hex
    uint64_t bytes = 0;
};

class PatchList {
public:
    // Checks the whole text; on any fault nothing is kept and error says why.
    // A list for another version than the resource list's is refused too.
    bool Parse(const std::string& text, int resourceVersion, std::string& error);
    // Drops the patches of X when the resource list names X's patch download
    // ("X.patch", "X.patch.part", "X.patch.part.validator") as a file.
    void DropStagingClashes(const std::vector<ResourceEntry>& entries);
    // The patch from the held MD5 for name, or none.
    const PatchEntry* Find(std::string_view name, std::string_view heldMd5) const;
    size_t Size() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

    // "files.txt" -> "files.txt.patches"
    static std::string ListName(const std::string& listName) { return listName + ".patches"; }
    // Where a patch is served, below the resource folder.
    static std::string PatchPath(std::string_view oldMd5, std::string_view newMd5);
    // Where the player downloads a patch of target (kept as its partial).
    static std::string StagingPath(const std::string& target) { return target + ".patch"; }
    static std::string Header(int version) { return "version|" + std::to_string(version); }
    static std::string Line(const PatchEntry& e);

private:
    static std::string key(std::string_view name, std::string_view md5);
    std::unordered_map<std::string, PatchEntry> entries_;
};

}  // namespace GameWork
