// End to end in the real player: a gameplay assembly loads hostile assets
// through the typed ResourceManager (an update server that was taken over
// could serve these, signed). Each gives none with the bundle's reason in
// the log, the frames go on, and the run's peak memory stays near that of a
// run where the same loads find no bundle at all.
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AssetPayload.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/ImageCodec.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EngineFixture.h"

namespace fs = std::filesystem;
using testsupport::writeFile;

namespace {

// 16777216 bytes. The config, most expected messages and the memory bound are computed from it,
// but the long_ogg line spells its limit out as 4194304, which equals kCap / 4; look at that text
// too when changing this.
constexpr uint64_t kCap = 16u << 20;  // max_asset_bytes of the runs

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// The checksum PNG puts after each chunk, worked out bit by bit without a table: it starts from
// all ones and is inverted at the end.
uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // mixed in only for a set bit. For example, c = 1 shifts to 0 and becomes 0xedb88320.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
    }
    return ~c;
}

// A PNG whose header claims width x height, with a few bytes of image data.
std::vector<uint8_t> pngClaiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // PNG numbers are big-endian: 100000 is 0x000186a0 and goes out as 00 01 86 a0.
    auto be32 = [&](std::vector<uint8_t>& v, uint32_t x) {
        for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
    };
    // The length field counts the data alone, while the checksum covers the type and the data;
    // that is why both are joined in body first. With correct framing, the claimed size is what is
    // left to refuse.
    auto chunk = [&](const char* type, std::vector<uint8_t> data) {
        be32(out, uint32_t(data.size()));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        be32(out, crc32(body.data(), body.size()));
    };
    std::vector<uint8_t> ihdr;
    be32(ihdr, width);
    be32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
    chunk("IHDR", ihdr);
    chunk("IDAT", {0x78, 0x9c, 0x63, 0x00, 0x00});
    chunk("IEND", {});
    return out;
}

// Sets the data field alone, so the only size claimed is the one in the image's own header;
// huge_raw fills in its record by hand instead.
std::vector<uint8_t> encodedTexture(std::vector<uint8_t> image) {
    engine::bundle::TextureRecord r;
    r.data = image;
    return engine::bundle::encodeTexture(r);
}

// Works on its own copy, so the caller's image stays whole. The first half is kept, which still
// begins like a real file but ends early.
std::vector<uint8_t> cut(std::vector<uint8_t> bytes) {
    bytes.resize(bytes.size() / 2);
    return bytes;
}

// {"name": "Root", "children": [{"name": "o"} x count]}
std::vector<uint8_t> flatTemplate(int count) {
    std::string json = R"({"name": "Root", "children": [)";
    // The comma goes before each child except the first, since JSON allows no trailing one; a
    // count of 0 gives an empty list.
    for (int i = 0; i < count; ++i) json += i ? R"(,{"name":"o"})" : R"({"name":"o"})";
    return bytesOf(json + "]}");
}

// A failed ASSERT leaves only this function: the bundle is then not written, the test is marked
// failed and the caller carries on. ASSERT also requires the void return type.
void writeBundle(const fs::path& dir, const std::string& name, engine::bundle::Codec codec,
                 std::vector<std::pair<engine::AssetKey, std::vector<uint8_t>>> assets) {
    engine::BundleWriter writer(name, codec);
    std::string error;
    for (auto& [key, raw] : assets) ASSERT_TRUE(writer.Add(key, std::move(raw), error)) << error;
    const auto bytes = writer.Finish();
    writeFile(dir / name, std::string(bytes.begin(), bytes.end()));
}

testsupport::FinishedRun runPlayer(const testsupport::TempDir& dir) {
    // Both runs share this path, so the earlier run's text is removed first. The arguments are the
    // same each time too, which makes the two memory peaks comparable.
    std::filesystem::remove(dir.path() / "stderr.txt");
    return testsupport::runToEnd(
        {testsupport::binaryDir() + "/bin/norhaven", "--app-dir", (dir.path() / "app").string(), "--data-root",
         (dir.path() / "data").string(), "--config", (dir.path() / "config.json").string(), "--fast", "--fps", "30",
         "--frames", "60", "--screen", "108x192"},
        (dir.path() / "stderr.txt").string());
}

class HostileContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path src = dir_.path() / "src";
        // The control asset: it has to load in both runs, which shows that a refusal comes from
        // the asset and not from a broken set-up.
        const auto good = engine::ImageCodec::EncodePng(8, 8, std::vector<engine::Color32>(64, {0, 128, 255, 255}));
        writeFile(src / "art/good.png", std::string(good.begin(), good.end()));
        std::array<char, 4096> buffer{};
        const std::string command =
            testsupport::binaryDir() + "/bin/norhaven-pack bundle " + src.string() + " " + assets().string() + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string out;
        while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
        // pclose gives the wait status, which is 0 only for a normal exit with code 0. The output
        // is read to its end first, so the tool cannot block on a full pipe.
        ASSERT_EQ(::pclose(pipe), 0) << out;
        // Comes after packing because copy_file creates no folders, and SetUp does not make
        // StreamingAssets itself.
        fs::copy_file(testsupport::binaryDir() + "/fixtures/app/HostileContent.dll", assets() / "HotFix_Project.dll");
        writeFile(dir_.path() / "config.json",
                  R"({"DebugMode": true, "max_asset_bytes": )" + std::to_string(kCap) + "}");
    }
    fs::path assets() const { return dir_.path() / "app/StreamingAssets"; }

    // Kept apart from SetUp so that the baseline run can happen before these bundles exist.
    void writeHostileBundles() {
        using engine::bundle::Codec;
        const auto jpeg = engine::ImageCodec::EncodeJpeg(64, 64, std::vector<engine::Color32>(64 * 64, {9, 9, 9, 255}));
        const auto png = engine::ImageCodec::EncodePng(64, 64, std::vector<engine::Color32>(64 * 64, {9, 9, 9, 255}));
        engine::bundle::TextureRecord huge;
        huge.rawPixels = true;
        // At 4 bytes a pixel this claims 40000000000 bytes, too many for 32 bits, while only 16
        // are supplied.
        huge.width = huge.height = 100000;
        const std::vector<uint8_t> pixels(16, 0);
        huge.data = pixels;
        auto wav = audiotest::encode(std::vector<float>(4800, 0.25f), 1, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        // The RIFF header takes 12 bytes and the chunk header 8, so the format fields start at
        // byte 20 and stop here before they are complete.
        wav.resize(30);  // inside the format chunk
        std::vector<uint8_t> ogg = bytesOf("OggS");
        // Only the four-byte signature is right; the 4092 bytes after it are filler.
        ogg.resize(4096, 0x5a);
        // 200 s of silence: a few kilobytes of Vorbis, 4.4 million samples decoded.
        const auto longOgg =
            audiotest::encode(std::vector<float>(22050 * 200, 0.0f), 1, 22050, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
        // An empty result would mean that encoding failed, and the entry would no longer test
        // length. 22050 * 200 is 4410000 samples, just over the limit of 4194304.
        ASSERT_FALSE(longOgg.empty());
        // A and B follow each other and C follows itself. Unlike the other assets, this one must
        // load and be copied, and the frames must still go on.
        const std::string cycle = R"({"name": "Cycle", "children": [
            {"name": "A", "components": [{"type": "FollowTransform", "fields": {"target": {"ref": "Cycle/B"}}}]},
            {"name": "B", "components": [{"type": "FollowTransform", "fields": {"target": {"ref": "Cycle/A"}}}]},
            {"name": "C", "components": [{"type": "FollowTransform", "fields": {"target": {"ref": "Cycle/C"}}}]}]})";
        // The two PNG claims meet different checks: 100000 a side is out of range, while 8192 x
        // 8192 x 4 is 268435456 bytes, 16 times the cap. Likewise many is refused for its JSON
        // values, and wide for its objects and components.
        writeBundle(assets(), "hostile.unity3d", Codec::Lz4,
                    {{{"huge_raw", "Texture2D"}, engine::bundle::encodeTexture(huge)},
                     {{"huge_png", "Texture2D"}, encodedTexture(pngClaiming(100000, 100000))},
                     {{"big_png", "Texture2D"}, encodedTexture(pngClaiming(8192, 8192))},
                     {{"cut_png", "Texture2D"}, encodedTexture(cut(png))},
                     {{"cut_jpeg", "Texture2D"}, encodedTexture(cut(jpeg))},
                     {{"cut_wav", "AudioClip"}, wav},
                     {{"bad_ogg", "AudioClip"}, ogg},
                     {{"long_ogg", "AudioClip"}, longOgg},
                     {{"many", "GameObject"}, flatTemplate(1000000)},
                     {{"wide", "GameObject"}, flatTemplate(20000)},
                     {{"cycle", "GameObject"}, bytesOf(cycle)}});
        // Zeros that decompress to 128 MiB and 64 MiB from a few hundred kilobytes.
        writeBundle(assets(), "bomb_zstd.unity3d", Codec::Zstd,
                    {{{"bomb", "TextAsset"}, std::vector<uint8_t>(128u << 20, 0)}});
        // Both bombs are called "bomb", so only the byte count tells their log lines apart:
        // 134217728 for Zstd and 67108864 for Lz4.
        writeBundle(assets(), "bomb_lz4.unity3d", Codec::Lz4,
                    {{{"bomb", "TextAsset"}, std::vector<uint8_t>(64u << 20, 0)}});
    }

    testsupport::TempDir dir_;
};

TEST_F(HostileContentTest, EachHostileAssetGivesNoneWithItsReasonInBoundedMemory) {
    // The same gameplay code where the hostile bundles are missing: the memory baseline.
    const testsupport::FinishedRun baseline = runPlayer(dir_);
    ASSERT_EQ(baseline.exitCode, 0) << baseline.output;
    EXPECT_NE(baseline.output.find("hostile: good texture 8"), std::string::npos) << baseline.output;

    writeHostileBundles();
    // Drops what the baseline run left in the data folder, so that the second run also starts
    // without one.
    fs::remove_all(dir_.path() / "data");
    const testsupport::FinishedRun run = runPlayer(dir_);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string& out = run.output;
    EXPECT_NE(out.find("hostile: good texture 8"), std::string::npos) << out;
    for (const char* name : {"huge_raw", "huge_png", "big_png", "cut_png", "cut_jpeg", "cut_wav", "bad_ogg", "long_ogg",
                             "zstd_bomb", "lz4_bomb", "many", "wide"})
        EXPECT_NE(out.find(std::string("hostile: ") + name + " none"), std::string::npos) << name << "\n" << out;
    EXPECT_NE(out.find("hostile: cycle loaded"), std::string::npos) << out;
    EXPECT_NE(out.find("hostile: cycle copy loaded"), std::string::npos) << out;
    // Reaching frame 10 shows that the loop outlived the refusals and the cycle.
    EXPECT_NE(out.find("hostile: frame 10"), std::string::npos) << "the frames stopped\n" << out;

    // Each refusal names the asset and why.
    const std::string cap = "max_asset_bytes (" + std::to_string(kCap) + ")";
    for (const std::string& line :
         {std::string("cannot load huge_raw (Texture2D): texture payload has a bad size"),
          std::string("cannot load huge_png (Texture2D): PNG size 100000x100000 is out of range"),
          std::string("cannot load big_png (Texture2D): PNG size 8192x8192 needs 268435456 bytes of pixels, more "
                      "than the limit of ") +
              std::to_string(kCap),
          std::string("cannot load cut_png (Texture2D): bad PNG"),
          std::string("cannot load cut_jpeg (Texture2D): bad JPEG"),
          std::string("cannot load cut_wav (AudioClip): audio clip 'cut_wav': not a WAV or Ogg Vorbis sound"),
          std::string("cannot load bad_ogg (AudioClip): audio clip 'bad_ogg': not a WAV or Ogg Vorbis sound"),
          std::string("cannot load long_ogg (AudioClip): audio clip 'long_ogg': longer than the 4194304 samples"),
          std::string("cannot load bomb (TextAsset): 134217728 bytes, more than ") + cap,
          std::string("cannot load bomb (TextAsset): 67108864 bytes, more than ") + cap,
          std::string("cannot load many (GameObject): the entry holds more JSON values than ") + cap,
          std::string("cannot load wide (GameObject): object template: more objects and components than ") + cap})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;

    std::printf("peak RSS: %ld MB without the hostile bundles, %ld MB with them\n", baseline.peakRssMb, run.peakRssMb);
    // The allowance is 4 * 16 = 64 MB over the baseline: from 100 MB, the run must stay below 164
    // MB. Holding the 128 MiB bomb or the 256 MiB of big_png pixels in full would exceed it.
    EXPECT_LT(run.peakRssMb, baseline.peakRssMb + 4 * long(kCap >> 20))
        << "baseline " << baseline.peakRssMb << " MB, hostile run " << run.peakRssMb << " MB";
}

}  // namespace
