#include "engine/audio/WavWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace engine {

namespace {
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(v & 0xff);
    out.push_back((v >> 8) & 0xff);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}
void tag(std::vector<uint8_t>& out, const char* t) { out.insert(out.end(), t, t + 4); }
}  // namespace

bool WavWriter::open(const std::string& path, int channels, int sampleRate, std::string& error,
                     uint64_t maxDataBytes) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    channels_ = channels;
    frames_ = 0;
    maxDataBytes_ = std::min(maxDataBytes, kMaxDataBytes);
    full_ = false;
    std::vector<uint8_t> h;
    tag(h, "RIFF");
    put32(h, 36);
    tag(h, "WAVE");
    tag(h, "fmt ");
    put32(h, 16);
    put16(h, 1);  // PCM
    put16(h, channels);
    put32(h, sampleRate);
    put32(h, sampleRate * channels * 2);
    put16(h, channels * 2);
    put16(h, 16);
    tag(h, "data");
    put32(h, 0);
    std::fwrite(h.data(), 1, h.size(), file_);
    return true;
}

void WavWriter::write(std::span<const float> samples) {
    if (!file_ || samples.empty()) return;
    const uint64_t roomFrames = (maxDataBytes_ - uint64_t(frames_) * channels_ * 2) / (uint64_t(channels_) * 2);
    if (samples.size() / channels_ > roomFrames) {
        samples = samples.first(size_t(roomFrames) * channels_);
        full_ = true;
        if (samples.empty()) return;
    }
    std::vector<uint8_t> out;
    out.reserve(samples.size() * 2);
    for (float s : samples) {
        const auto v = static_cast<int16_t>(std::lround(std::clamp(std::isnan(s) ? 0.0f : s, -1.0f, 1.0f) * 32767.0f));
        put16(out, static_cast<uint16_t>(v));
    }
    std::fwrite(out.data(), 1, out.size(), file_);
    frames_ += static_cast<int64_t>(samples.size()) / channels_;
    patchHeader();
}

void WavWriter::patchHeader() {
    const uint64_t data = uint64_t(frames_) * channels_ * 2;
    const uint32_t dataSize = static_cast<uint32_t>(std::min<uint64_t>(data, kMaxDataBytes));
    std::vector<uint8_t> riff, chunk;
    put32(riff, 36 + dataSize);
    put32(chunk, dataSize);
    const long end = std::ftell(file_);
    std::fseek(file_, 4, SEEK_SET);
    std::fwrite(riff.data(), 1, 4, file_);
    std::fseek(file_, 40, SEEK_SET);
    std::fwrite(chunk.data(), 1, 4, file_);
    std::fseek(file_, end, SEEK_SET);
}

void WavWriter::close() {
    if (!file_) return;
    patchHeader();
    std::fclose(file_);
    file_ = nullptr;
}

}  // namespace engine
