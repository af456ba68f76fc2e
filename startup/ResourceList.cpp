#include "startup/ResourceList.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace GameWork {

namespace fs = std::filesystem;

std::vector<std::string> ResourceList::Split(const std::string& s, char sep) {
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

std::string ResourceList::Trim(const std::string& s) {
    const char* ws = " \t\r\n\v\f";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return "";
    const size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

bool ResourceList::ParseInt32(const std::string& s, int& value) {
    const std::string t = Trim(s);
    if (t.empty()) return false;
    const char* begin = t.data();
    if (*begin == '+') ++begin;
    int v = 0;
    auto [ptr, ec] = std::from_chars(begin, t.data() + t.size(), v);
    if (ec != std::errc() || ptr != t.data() + t.size()) return false;
    value = v;
    return true;
}

bool ResourceList::ParseFloat(const std::string& s, float& value) {
    const std::string t = Trim(s);
    if (t.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(v)) return false;
    value = static_cast<float>(v);
    return true;
}

std::vector<std::string> ResourceList::SplitPieces(const std::string& text) { return Split(text, '\n'); }

bool ResourceList::ParseHeader(const std::string& line, int& version, std::string& text, std::string& error) {
    const auto f = Split(line, '|');
    if (f.size() < 2 || !ParseInt32(f[1], version)) {
        error = "malformed resource list header: " + line;
        return false;
    }
    text = f.size() > 2 ? f[2] : "";
    return true;
}

bool ResourceList::IsSafeRelativePath(const std::string& path, std::string& why) {
    if (path.empty()) {
        why = "empty path";
        return false;
    }
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7F) {
            why = "control character in path";
            return false;
        }
        if (c == '\\') {
            why = "backslash in path";
            return false;
        }
    }
    if (path.front() == '/') {
        why = "absolute path";
        return false;
    }
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        why = "drive prefix";
        return false;
    }
    for (const auto& seg : Split(path, '/')) {
        if (seg == ".." || seg == ".") {
            why = "\"" + seg + "\" segment";
            return false;
        }
    }
    if (path.back() == '/') {
        why = "names a folder";
        return false;
    }
    return true;
}

bool ResourceList::ResolveInside(const std::string& dataPath, const std::string& path, std::string& error) {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::path(dataPath), ec);
    if (ec) {
        error = "cannot resolve the data folder " + dataPath;
        return false;
    }
    const fs::path full = fs::weakly_canonical(root / path, ec);
    if (ec) {
        error = "cannot resolve " + path;
        return false;
    }
    std::string rootText = root.string();
    if (rootText.empty() || rootText.back() != '/') rootText += '/';
    const std::string fullText = full.string();
    if (fullText.size() <= rootText.size() || fullText.compare(0, rootText.size(), rootText) != 0) {
        error = "path leaves the data folder: " + path;
        return false;
    }
    return true;
}

bool ResourceList::ParseEntry(const std::string& line, ResourceEntry& entry, std::string& error) {
    const auto f = Split(line, '|');
    if (f.size() < 3) {
        error = "resource list entry has fewer than three fields: " + line;
        return false;
    }
    entry.path = Trim(f[0]);
    entry.md5 = Trim(f[1]);
    std::string why;
    if (!IsSafeRelativePath(entry.path, why)) {
        error = "unsafe path in resource list (" + why + "): " + line;
        return false;
    }
    if (!ParseFloat(f[2], entry.sizeKb) || entry.sizeKb < 0) {
        error = "resource list entry has a non-numeric size: " + line;
        return false;
    }
    return true;
}

}  // namespace GameWork
