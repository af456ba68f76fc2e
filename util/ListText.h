// Splitting and trimming of the shell's list texts: resource lists, settings
// strings, address lists. Header only, so the list rules (linked by the
// packer without the rest of the shell) share it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace GameWork::ListText {

// Splits at every sep, keeping every piece (empty ones too).
inline std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(sep, start);
        if (at == std::string::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

inline std::string_view TrimView(std::string_view s) {
    const char* ws = " \t\r\n\v\f";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    const size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

inline std::string Trim(const std::string& s) { return std::string(TrimView(s)); }

}  // namespace GameWork::ListText
