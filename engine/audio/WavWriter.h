// Streams 16-bit PCM frames into a RIFF/WAVE file through libsndfile; the
// header is brought up to date after every write, so a file cut short by a
// crash still plays up to the last write. The engine's mix and the tools'
// synthesized sounds both write through it. A RIFF file holds at most 4 GiB:
// past that nothing more is written and full() turns true.
#pragma once

#include <cstdint>
#include <span>
#include <string>

typedef struct sf_private_tag SNDFILE;

namespace engine {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter() { close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    static constexpr uint64_t kMaxDataBytes = 0xffffffffu - 36;

    // false with the reason in error when the file cannot be created.
    // maxDataBytes lowers the cap (tests).
    bool open(const std::string& path, int channels, int sampleRate, std::string& error,
              uint64_t maxDataBytes = kMaxDataBytes);
    bool isOpen() const { return file_ != nullptr; }
    // Interleaved float samples, clamped to -1..1 and rounded (no dither, so runs repeat exactly).
    // Whole frames up to the cap are written; the rest is dropped.
    void write(std::span<const float> samples);
    // Interleaved samples already in 16-bit form.
    void writePcm16(std::span<const int16_t> samples);
    bool full() const { return full_; }
    // false once a write fell short (a full disk), with the reason.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    void close();
    int64_t framesWritten() const { return frames_; }

private:
    SNDFILE* file_ = nullptr;
    int channels_ = 0;
    int64_t frames_ = 0;
    uint64_t maxDataBytes_ = kMaxDataBytes;
    bool full_ = false;
    std::string path_;
    std::string error_;
};

}  // namespace engine
