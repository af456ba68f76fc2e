// Base64 text coding (standard alphabet, '=' padding, no line breaks) on
// OpenSSL's coder. Decoding skips white space (blanks, tabs, line breaks)
// and refuses anything else that is not canonical Base64.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

std::string base64Encode(std::string_view bytes);
// none for malformed input (bad characters, bad length, misplaced padding).
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace engine
