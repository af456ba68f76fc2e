// Linked GL programs kept on disk between runs, as the driver's own program
// binaries (glGetProgramBinary), keyed by the driver and the program's
// sources. The first program a process links costs the driver's compiler
// its set-up, about 7 ms on llvmpipe, on the way to the first frame; a
// binary loads in about 1. The driver checks a binary it is handed and
// refuses one of another version or a damaged one; the caller then compiles
// the sources again and stores the new binary. The folder is the machine's
// cache folder: what it holds is derived from the sources and the driver
// alone, and may be deleted at any time. It holds binaries of up to 1 MiB,
// and is emptied when it reaches 1,024 files (binaries of drivers no longer
// installed are never asked for again).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class ProgramBinaryCache {
public:
    struct Binary {
        uint32_t format = 0;
        std::vector<uint8_t> bytes;
    };

    // "" = no cache: find() finds nothing and store() keeps nothing.
    explicit ProgramBinaryCache(std::string folder = {});

    // $XDG_CACHE_HOME/norhaven/gl-programs, else ~/.cache/norhaven/gl-programs,
    // else "" (neither is set to an absolute path).
    static std::string defaultFolder();
    static std::string defaultFolder(const char* xdgCacheHome, const char* home);
    // The key of a program: the driver's identity and both stages' sources.
    static std::string key(const std::string& driver, const std::string& vertex, const std::string& fragment);

    bool enabled() const { return !folder_.empty(); }
    // The binary stored under key; none when there is none or its file is
    // not one this cache wrote whole.
    std::optional<Binary> find(const std::string& key) const;
    // Best effort: written to a temporary file and renamed, so a reader (a
    // player running at the same time) sees a whole file or none.
    void store(const std::string& key, const Binary& binary) const;

private:
    std::string path(const std::string& key) const;

    std::string folder_;
};

}  // namespace engine
