// Streams 16-bit PCM frames into a RIFF/WAVE file through libsndfile; the
// header is brought up to date after every write, so a file cut short by a
// crash still plays up to the last write. The engine's mix and the tools'
// synthesized sounds both write through it.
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

    // false with the reason in error when the file cannot be created.
    bool open(const std::string& path, int channels, int sampleRate, std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    // Interleaved float samples, clamped to -1..1 and rounded (no dither, so runs repeat exactly).
    void write(std::span<const float> samples);
    // Interleaved samples already in 16-bit form.
    void writePcm16(std::span<const int16_t> samples);
    // false once a write fell short (a full disk), with the reason.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    void close();
    int64_t framesWritten() const { return frames_; }

private:
    SNDFILE* file_ = nullptr;
    int channels_ = 0;
    int64_t frames_ = 0;
    std::string path_;
    std::string error_;
};

}  // namespace engine
