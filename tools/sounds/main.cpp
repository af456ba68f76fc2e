// norhaven-sounds OUT_DIR: writes the sample game's sounds as 16-bit stereo
// WAV files at 48 kHz: "theme.wav", a seamless 8-second music loop (a pad,
// a plucked arpeggio and a bass over A minor, F, C, G), and the effects
// "build.wav" (hammer knocks), "bell.wav" (a chime) and "wind.wav" (a gust).
// Synthesized from fixed numbers and a seeded noise source, so the output
// bytes depend on nothing else. Written through the engine's WAV writer.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/WavWriter.h"
#include "app/cli/CommandLine.h"

namespace {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

struct Stereo {
    std::vector<double> left, right;
    explicit Stereo(double seconds) : left(size_t(seconds * kRate)), right(size_t(seconds * kRate)) {}
    size_t size() const { return left.size(); }
    void add(size_t i, double v, double pan) {  // pan -1 left .. 1 right
        if (i >= size()) return;
        left[i] += v * std::sqrt(0.5 * (1 - pan));
        right[i] += v * std::sqrt(0.5 * (1 + pan));
    }
};

double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A small seeded noise source (xorshift), the same on every machine.
struct Noise {
    uint32_t s = 0x2545F491u;
    double next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s / 4294967295.0 * 2 - 1;
    }
};

bool writeWav(const std::filesystem::path& path, const Stereo& sound, double gain) {
    std::vector<int16_t> pcm;
    pcm.reserve(sound.size() * 2);
    for (size_t i = 0; i < sound.size(); ++i)
        for (double v : {sound.left[i], sound.right[i]}) {
            const double x = std::tanh(v * gain);  // soft limit, no clicks from clipping
            pcm.push_back(int16_t(std::lround(x * 32000)));
        }
    engine::WavWriter wav;
    std::string error;
    if (!wav.open(path.string(), 2, kRate, error)) return false;
    wav.writePcm16(pcm);
    wav.close();
    return wav.ok();
}

// A plucked note: a few decaying harmonics.
void pluck(Stereo& s, double start, int note, double level, double pan, double decay = 3.5) {
    const double hz = midiHz(note);
    const size_t from = size_t(start * kRate), n = size_t(1.2 * kRate);
    for (size_t k = 0; k < n; ++k) {
        const double t = double(k) / kRate;
        const double env = std::min(1.0, t * 400) * std::exp(-t * decay);
        double v = std::sin(2 * kPi * hz * t) + 0.35 * std::sin(4 * kPi * hz * t) * std::exp(-t * 4) +
                   0.12 * std::sin(6 * kPi * hz * t) * std::exp(-t * 8);
        // The loop wraps: a tail past the end sounds at the start again.
        s.add((from + k) % s.size(), level * env * v, pan);
    }
}

double padPan(size_t k);

// A soft pad chord over [start, start + length), its tail wrapping like the plucks'.
void pad(Stereo& s, double start, double length, const std::vector<int>& notes, double level) {
    const size_t from = size_t(start * kRate), n = size_t((length + 0.6) * kRate);
    for (size_t k = 0; k < n; ++k) {
        const double t = double(k) / kRate;
        const double env = std::min(1.0, t / 0.5) * (t < length ? 1.0 : std::max(0.0, 1 - (t - length) / 0.6));
        double v = 0;
        for (size_t j = 0; j < notes.size(); ++j) {
            const double hz = midiHz(notes[j]);
            v += std::sin(2 * kPi * hz * t + j) + 0.3 * std::sin(2 * kPi * hz * 1.003 * t);
        }
        s.add((from + k) % s.size(), level * env * v, padPan(k));
    }
}

double padPan(size_t k) { return 0.3 * std::sin(2 * kPi * 0.125 * double(k) / kRate); }

Stereo theme() {
    Stereo s(8.0);
    const std::vector<std::vector<int>> chords{{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};  // Am F C G
    const std::vector<int> bass{45, 41, 48, 43};
    for (int bar = 0; bar < 4; ++bar) {
        const double t0 = bar * 2.0;
        pad(s, t0, 2.0, chords[bar], 0.05);
        pluck(s, t0, bass[bar] - 12, 0.35, 0, 1.5);
        pluck(s, t0 + 1.0, bass[bar] - 12, 0.25, 0, 1.5);
        const auto& c = chords[bar];
        const int arp[8] = {c[0] + 12, c[1] + 12, c[2] + 12, c[1] + 12, c[0] + 24, c[2] + 12, c[1] + 12, c[2] + 12};
        for (int i = 0; i < 8; ++i) pluck(s, t0 + i * 0.25, arp[i], 0.18, i % 2 ? 0.4 : -0.4);
    }
    return s;
}

Stereo build() {
    Stereo s(1.2);
    Noise noise;
    for (int hit = 0; hit < 3; ++hit) {
        const size_t from = size_t((0.05 + hit * 0.35) * kRate);
        for (size_t k = 0; k < size_t(0.25 * kRate); ++k) {
            const double t = double(k) / kRate;
            const double knock = std::sin(2 * kPi * (180 - 300 * t) * t) * std::exp(-t * 30);
            const double click = noise.next() * std::exp(-t * 120);
            s.add(from + k, 0.8 * knock + 0.4 * click, -0.2 + 0.2 * hit);
        }
    }
    return s;
}

Stereo bell() {
    Stereo s(2.0);
    for (auto [ratio, level] : {std::pair{1.0, 0.5}, {2.76, 0.25}, {5.4, 0.12}, {8.93, 0.06}})
        for (size_t k = 0; k < s.size(); ++k) {
            const double t = double(k) / kRate;
            s.add(k, level * std::min(1.0, t * 800) * std::exp(-t * (2 + ratio)) * std::sin(2 * kPi * 880 * ratio * t),
                  0.1);
        }
    return s;
}

Stereo wind() {
    Stereo s(2.5);
    Noise noise;
    double low = 0, band = 0;
    for (size_t k = 0; k < s.size(); ++k) {
        const double t = double(k) / kRate;
        // A resonant filter swept slowly over white noise.
        const double f = 2 * std::sin(kPi * (300 + 500 * std::sin(kPi * t / 2.5)) / kRate);
        const double high = noise.next() - low - 0.3 * band;
        band += f * high;
        low += f * band;
        const double env = std::sin(kPi * t / 2.5);
        s.add(k, 0.5 * env * band, std::sin(kPi * t * 0.8) * 0.6);
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("", "norhaven-sounds");
    cli::setUp(app, "Writes theme.wav (8 s music loop), build.wav, bell.wav and wind.wav (effects).");
    std::string outDir;
    app.add_option("OUT_DIR", outDir, "output folder")->required();
    if (auto exit = cli::parse(app, argc, argv)) return *exit;
    const std::filesystem::path out = outDir;
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "norhaven-sounds: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    const std::pair<const char*, Stereo> sounds[] = {
        {"theme.wav", theme()}, {"build.wav", build()}, {"bell.wav", bell()}, {"wind.wav", wind()}};
    for (const auto& [name, sound] : sounds) {
        if (!writeWav(out / name, sound, 1.0)) {
            std::fprintf(stderr, "norhaven-sounds: cannot write %s\n", (out / name).c_str());
            return 1;
        }
        std::printf("%s  %.1f s\n", name, double(sound.size()) / kRate);
    }
    return 0;
}
