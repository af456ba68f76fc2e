#include "app/ProgressMeter.h"

#include <cstdio>

namespace player {

void ProgressMeter::sample(double seconds, uint64_t bytes) {
    if (!started_) {
        started_ = true;
        base_ = bytes;
    }
    // Until bytes arrive only the latest sample counts, so the first speed is over the frame that brought them.
    if (bytes == base_) samples_.clear();
    samples_.emplace_back(seconds, bytes);
    // Keep one sample at or before the window's start, so the window is always covered.
    while (samples_.size() > 2 && samples_[1].first <= seconds - kWindowSeconds) samples_.pop_front();
}

double ProgressMeter::bytesPerSecond() const {
    if (samples_.size() < 2) return 0;
    const auto& [from, fromBytes] = samples_.front();
    const auto& [to, toBytes] = samples_.back();
    return to > from ? double(toBytes - fromBytes) / (to - from) : 0;
}

std::string ProgressMeter::formatBytes(double bytes) {
    char text[32];
    if (bytes < 1024) std::snprintf(text, sizeof text, "%.0f B", bytes);
    else if (bytes < 1024 * 1024) std::snprintf(text, sizeof text, "%.1f kB", bytes / 1024);
    else if (bytes < 1024.0 * 1024 * 1024) std::snprintf(text, sizeof text, "%.1f MB", bytes / (1024 * 1024));
    else std::snprintf(text, sizeof text, "%.2f GB", bytes / (1024.0 * 1024 * 1024));
    return text;
}

std::string ProgressMeter::text() const {
    if (bytesDone() == 0) return "";
    return formatBytes(double(bytesDone())) + "  " + formatBytes(bytesPerSecond()) + "/s";
}

}  // namespace player
