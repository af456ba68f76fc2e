// Binary patches between two versions of a file: one zstd frame compressed
// with the old bytes as its reference prefix (zstd's patch-from mode, with
// long-distance matching for large files). Applying streams the new bytes to
// a sink and never holds more than the old file (mapped, not read) and the
// decoder's window, which is capped: a patch that asks for more memory, or
// declares or produces more bytes than the caller allows, is refused.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class ZstdPatch {
public:
    // The largest window a patch may use, shared by the packer and the player:
    // old and new file together must fit in 2^27 bytes (128 MiB).
    static constexpr int kMaxWindowLog = 27;

    // The patch from oldBytes to newBytes; false (with the reason) when the
    // two do not fit in the window or compression fails.
    static bool Create(std::string_view oldBytes, std::string_view newBytes, std::string& patch, std::string& error);

    using Sink = std::function<bool(const char* data, size_t size)>;
    // Applies the patch file to the old file, handing the new bytes to sink in
    // order. The patch must be exactly one frame that declares its size, at
    // most maxBytes; its checksum is checked. False with the reason otherwise
    // (the sink may have received part of the output then).
    static bool Apply(const std::string& oldPath, const std::string& patchPath, uint64_t maxBytes, const Sink& sink,
                      std::string& error);
};

}  // namespace engine
