// Streams 16-bit PCM frames into a RIFF/WAVE file; the header sizes are
// patched on close, so a file cut short by a crash still plays up to the
// last write.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace engine {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // false with the reason in error when the file cannot be created.
    bool open(const std::string& path, int channels, int sampleRate, std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    // Interleaved float samples, clamped to -1..1 and rounded (no dither, so runs repeat exactly).
    void write(std::span<const float> samples);
    void close();
    int64_t framesWritten() const { return frames_; }

private:
    void patchHeader();
    std::FILE* file_ = nullptr;
    int channels_ = 0;
    int64_t frames_ = 0;
};

}  // namespace engine
