// End to end in the real player: a gameplay assembly initialises the bundle
// manager with a manifest, shows a sprite and plays music from bundles built
// by norhaven-pack; the snapshot and the WAV of the run show both.
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/ImageCodec.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/EngineFixture.h"

namespace fs = std::filesystem;
using testsupport::writeFile;

namespace {

std::string run(const std::string& command, int& exitCode) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buffer{};
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// An orange flag with a white cross, so a wrong rect or flip shows.
std::string bytes(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

std::string flagPng() {
    std::vector<engine::Color32> px(64 * 64, {224, 128, 32, 255});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x >= 28 && x < 36) || (y >= 28 && y < 36)) px[y * 64 + x] = {255, 255, 255, 255};
    return bytes(engine::ImageCodec::EncodePng(64, 64, px));
}

std::string themeWav() {
    std::vector<float> samples(48000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(2 * float(M_PI) * 330 * i / 48000);
    return bytes(audiotest::encode(samples, 1, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
}

}  // namespace

TEST(ContentTest, GameplayCodeShowsASpriteAndPlaysMusicFromBundles) {
    testsupport::TempDir dir;
    const fs::path src = dir.path() / "src", assets = dir.path() / "app/StreamingAssets";
    writeFile(src / "Art/flag.png", flagPng());
    writeFile(src / "music/theme.wav", themeWav());
    int code = -1;
    std::string out = run(testsupport::packTool() + " bundle " + src.string() + " " + assets.string(), code);
    ASSERT_EQ(code, 0) << out;
    fs::copy_file(testsupport::binaryDir() + "/fixtures/app/ContentGame.dll", assets / "HotFix_Project.dll");
    writeFile(dir.path() / "config.json", R"({"DebugMode": true})");

    const fs::path shots = dir.path() / "shots", wav = dir.path() / "run.wav";
    out = run(testsupport::playerBinary() + " --app-dir " + (dir.path() / "app").string() + " --data-root " +
                  (dir.path() / "data").string() + " --config " + (dir.path() / "config.json").string() +
                  " --fast --fps 30 --frames 60 --screen 216x384 --snapshot-at 60 --snapshot-dir " + shots.string() +
                  " --audio-out " + wav.string(),
              code);
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(out.find("content: sprite shown True, missing sprite none True"), std::string::npos) << out;
    EXPECT_EQ(out.find("content: no sprite"), std::string::npos) << out;

    const std::string png = testsupport::readFile(shots / "frame-000060.png");
    auto image = engine::ImageCodec::Decode(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
    ASSERT_TRUE(image) << out;
    auto at = [&](int x, int y) { return image->pixels[size_t(y) * image->width + x]; };
    auto near = [](engine::Color32 a, engine::Color32 b) {
        return std::abs(a.r - b.r) < 12 && std::abs(a.g - b.g) < 12 && std::abs(a.b - b.b) < 12;
    };
    // At 20 pixels a unit, the 0.64-unit sprite scaled 5 times covers 64 pixels around the centre.
    EXPECT_TRUE(near(at(108, 192), {255, 255, 255, 255}));           // the cross
    EXPECT_TRUE(near(at(108 - 20, 192 - 20), {224, 128, 32, 255}));  // the flag
    EXPECT_TRUE(near(at(108 + 20, 192 + 20), {224, 128, 32, 255}));
    EXPECT_TRUE(near(at(5, 5), {0x16, 0x20, 0x2c, 255}));  // the camera's background

    const audiotest::Mix mix = audiotest::readWav(wav.string());
    ASSERT_EQ(mix.rate, 48000);
    EXPECT_NEAR(mix.seconds(), 2.0, 0.05);
    EXPECT_LT(mix.rms(0, 0.15), 1e-4);  // nothing before the gameplay code starts
    EXPECT_GT(mix.rms(1.0, 2.0), 0.1);  // the looping music after it
}
