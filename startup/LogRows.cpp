#include "startup/LogRows.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool containsFolded(std::string_view text, std::string_view needle) {
    if (needle.empty()) return true;
    return std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                       [](char a, char b) { return lowerAscii(a) == lowerAscii(b); }) != text.end();
}
}  // namespace

std::vector<LogRow> buildLogRows(const std::vector<engine::LogRecordPtr>& records, const LogRowFilter& filter) {
    std::vector<LogRow> rows;
    rows.reserve(records.size());
    for (const auto& r : records) {
        if (!filter.levels[static_cast<size_t>(r->level)] || !containsFolded(r->text, filter.search)) continue;
        rows.push_back({r, 1});
    }
    if (!filter.collapse) return rows;

    // Count each (level, text), then keep only its newest row, carrying the count.
    struct Seen {
        size_t count = 0;
        size_t last = 0;
    };
    std::unordered_map<std::string_view, std::array<Seen, 3>> seen;
    seen.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        Seen& s = seen[rows[i].record->text][static_cast<size_t>(rows[i].record->level)];
        ++s.count;
        s.last = i;
    }
    std::vector<LogRow> collapsed;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Seen& s = seen[rows[i].record->text][static_cast<size_t>(rows[i].record->level)];
        if (s.last == i) collapsed.push_back({std::move(rows[i].record), s.count});
    }
    return collapsed;
}
