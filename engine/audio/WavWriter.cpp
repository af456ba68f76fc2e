/*
 * Converts float samples to 16-bit and passes them to libsndfile, counting frames against a byte
 * cap. write feeds writePcm16, where the cap and write errors are handled; both do nothing while
 * no file is open.
 */
#include "engine/audio/WavWriter.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

bool WavWriter::open(const std::string& path, int channels, int sampleRate, std::string& error, uint64_t maxDataBytes) {
    // Reopening finishes the previous file first. If the new one fails, file_ is null and later
    // writes are ignored.
    close();
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    file_ = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file_) {
        error = "cannot create " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    sf_command(file_, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
    channels_ = channels;
    frames_ = 0;
    maxDataBytes_ = std::min(maxDataBytes, kMaxDataBytes);
    full_ = false;
    path_ = path;
    error_.clear();
    return true;
}

void WavWriter::write(std::span<const float> samples) {
    if (!file_ || samples.empty()) return;
    // Converted here rather than by libsndfile, whose float scaling rounds halves differently.
    std::vector<int16_t> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), [](float s) {
        // NaN becomes silence. 0.5 gives 16383.5 and rounds away from zero to 16384; -1 gives
        // -32767, so -32768 does not occur.
        return static_cast<int16_t>(std::lround(std::clamp(std::isnan(s) ? 0.0f : s, -1.0f, 1.0f) * 32767.0f));
    });
    writePcm16(pcm);
}

void WavWriter::writePcm16(std::span<const int16_t> samples) {
    if (!file_ || samples.empty()) return;
    // In frames, rounded down: a stereo cap of 10 bytes has room for 2 frames of 4 bytes, so a
    // third is dropped and sets full_.
    const uint64_t roomFrames = (maxDataBytes_ - uint64_t(frames_) * channels_ * 2) / (uint64_t(channels_) * 2);
    if (samples.size() / channels_ > roomFrames) {
        samples = samples.first(size_t(roomFrames) * channels_);
        full_ = true;
        if (samples.empty()) return;
    }
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels_;
    const sf_count_t written = sf_writef_short(file_, samples.data(), frames);
    frames_ += written;
    // Only the first failure is kept.
    if (written != frames && error_.empty()) error_ = "cannot write " + path_ + ": " + sf_strerror(file_);
}

void WavWriter::close() {
    if (!file_) return;
    sf_close(file_);
    file_ = nullptr;
}

}  // namespace engine
