// What a partial download was started for, kept beside it in
// "<target>.part.identity" (for a listed file: its MD5 and size). A partial
// whose server sent no validator is resumed only for the same identity; the
// whole file's check stays the proof that the spliced bytes are right.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

class PartialIdentity {
public:
    static constexpr const char* kSuffix = ".part.identity";

    static std::string Of(const std::string& md5, uint64_t bytes);
    // "" when there is none or it cannot be read.
    static std::string Read(const std::string& target);
    // Replaces the stored identity; never writes through a link under its name.
    static bool Write(const std::string& target, const std::string& identity);
};

}  // namespace engine
