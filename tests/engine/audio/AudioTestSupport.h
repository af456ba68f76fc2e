// Sound helpers for the audio tests: tone clips, WAV bytes in memory, and
// reading a mix back as per-window loudness.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <sndfile.h>

#include "engine/assets/AudioClip.h"

namespace audiotest {

// The sine starts at phase zero and is the same in each channel, so equal arguments give equal
// samples. At amplitude 0.5 its RMS is about 0.354.
inline engine::AudioClipPtr tone(float seconds, float hz = 440, float amplitude = 0.5f, int rate = 48000,
                                 int channels = 1) {
    // Rounded, because the float product can land just below a whole number and truncation would
    // then lose a frame.
    const int frames = static_cast<int>(std::lround(seconds * rate));
    auto clip = engine::AudioClip::Create("tone", frames, channels, rate);
    std::vector<float> data(size_t(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            data[size_t(i) * channels + c] = amplitude * std::sin(2 * float(M_PI) * hz * i / rate);
    clip->SetData(data, 0);
    return clip;
}

// Encodes interleaved samples with libsndfile into memory (format e.g. SF_FORMAT_WAV | SF_FORMAT_PCM_16).
inline std::vector<uint8_t> encode(const std::vector<float>& samples, int channels, int rate, int format) {
    // Acts as a file in memory. The callbacks share one position, because libsndfile may seek back
    // to fill in sizes in the header after the samples are written.
    struct Mem {
        std::vector<uint8_t> bytes;
        sf_count_t pos = 0;
    } mem;
    // The entries go by position: length, seek, read, write, tell. The lambdas capture nothing, so
    // they convert to plain C function pointers and reach the buffer through the user pointer.
    SF_VIRTUAL_IO io{
        [](void* u) { return sf_count_t(static_cast<Mem*>(u)->bytes.size()); },
        [](sf_count_t off, int whence, void* u) {
            auto* m = static_cast<Mem*>(u);
            m->pos = (whence == SEEK_CUR ? m->pos : whence == SEEK_END ? sf_count_t(m->bytes.size()) : 0) + off;
            return m->pos;
        },
        [](void* out, sf_count_t n, void* u) {
            auto* m = static_cast<Mem*>(u);
            // The outer max keeps the count at zero when the position lies beyond the end, where
            // the difference is negative.
            n = std::max<sf_count_t>(0, std::min<sf_count_t>(n, sf_count_t(m->bytes.size()) - m->pos));
            std::copy_n(m->bytes.data() + m->pos, n, static_cast<uint8_t*>(out));
            m->pos += n;
            return n;
        },
        [](const void* in, sf_count_t n, void* u) {
            auto* m = static_cast<Mem*>(u);
            // Grows only when the write passes the end. Rewriting 4 bytes at position 4 of a
            // 244-byte file leaves its size alone.
            if (m->bytes.size() < size_t(m->pos + n)) m->bytes.resize(size_t(m->pos + n));
            std::copy_n(static_cast<const uint8_t*>(in), n, m->bytes.data() + m->pos);
            m->pos += n;
            return n;
        },
        [](void* u) { return static_cast<Mem*>(u)->pos; }};
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &mem);
    if (!sf) return {};
    // In blocks: libvorbis crashes on one write of a minute or more.
    const sf_count_t frames = sf_count_t(samples.size() / channels);
    // The last block may be shorter: 48000 frames make 11 full blocks and one of 2944.
    for (sf_count_t at = 0; at < frames; at += 4096)
        sf_writef_float(sf, samples.data() + at * channels, std::min<sf_count_t>(4096, frames - at));
    // Has to come before the bytes are returned, since closing writes out what is still buffered
    // and completes the header.
    sf_close(sf);
    return mem.bytes;
}

struct Mix {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;  // interleaved
    // RMS over [from, to) seconds, all channels.
    double rms(double from, double to) const {
        // Rounds to a whole frame before multiplying by the channels, so a window starts on the
        // first channel and neighbouring windows share no sample. At 48000 Hz stereo, 0.1 s to 0.2
        // s gives samples 9600 up to 19200.
        const size_t a = size_t(std::llround(from * rate)) * channels;
        const size_t b = std::min(samples.size(), size_t(std::llround(to * rate)) * channels);
        double sum = 0;
        for (size_t i = a; i < b; ++i) sum += double(samples[i]) * samples[i];
        // A window past the end of the recording gives 0, the same as silence, so a test of
        // silence should check the length as well.
        return b > a ? std::sqrt(sum / double(b - a)) : 0;
    }
    double seconds() const { return channels ? double(samples.size()) / channels / rate : 0; }
};

// A file that can't be opened gives a Mix with no channels, rate or samples, for which seconds()
// returns 0 rather than dividing by zero.
inline Mix readWav(const std::string& path) {
    Mix mix;
    SF_INFO info{};
    SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
    if (!sf) return mix;
    mix.channels = info.channels;
    mix.rate = info.samplerate;
    mix.samples.resize(size_t(info.frames) * info.channels);
    sf_readf_float(sf, mix.samples.data(), info.frames);
    sf_close(sf);
    return mix;
}

}  // namespace audiotest
