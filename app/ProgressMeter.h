// Bytes done and the speed of the update for the player's live line, from
// the transfers' byte count sampled every frame (wall-clock seconds). The
// speed is taken over the last two seconds, or from the frame before the
// first byte when that is more recent, so it reads a real figure from the
// first frame that brought bytes on (the update screen's own text keeps its
// one-second sampling).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

namespace player {

class ProgressMeter {
public:
    static constexpr double kWindowSeconds = 2.0;

    void sample(double seconds, uint64_t bytes);
    uint64_t bytesDone() const { return samples_.empty() ? 0 : samples_.back().second - base_; }
    double bytesPerSecond() const;
    // "1.2 MB  350.0 kB/s"; "" before any byte arrived.
    std::string text() const;
    static std::string formatBytes(double bytes);

private:
    std::deque<std::pair<double, uint64_t>> samples_;  // (seconds, bytes), oldest first
    bool started_ = false;
    uint64_t base_ = 0;  // the count at the first sample: bytes of earlier runs are not this update's
};

}  // namespace player
