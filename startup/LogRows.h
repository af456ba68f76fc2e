// The rows the log viewer shows: the ring's lines through the level filter
// and the search text, and optionally collapsed, each distinct line once at
// its newest place with its count. Oldest first.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/platform/LogRing.h"

struct LogRow {
    engine::LogRecordPtr record;
    size_t count = 1;
};

struct LogRowFilter {
    std::array<bool, 3> levels{true, true, true};  // info, warning, error
    bool collapse = false;
    std::string search;  // case-insensitive for Latin letters; empty: every line

    bool operator==(const LogRowFilter&) const = default;
};

std::vector<LogRow> buildLogRows(const std::vector<engine::LogRecordPtr>& records, const LogRowFilter& filter);
