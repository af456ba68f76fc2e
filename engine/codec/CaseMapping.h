// Lower-casing of UTF-8 text as the runtime's invariant culture does it:
// every letter with a simple lower-case mapping in Unicode, one code point
// for one, independent of the user's locale. Bytes that are not well-formed
// UTF-8 are kept as they are.
#pragma once

#include <string>
#include <string_view>

namespace engine {

std::string toLowerInvariant(std::string_view utf8);
// The same into out (replacing its contents), reusing its storage.
void toLowerInvariant(std::string_view utf8, std::string& out);

}  // namespace engine
