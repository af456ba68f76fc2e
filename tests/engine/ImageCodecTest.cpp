/*
 * Encodes small images, decodes them again and compares the pixels, then feeds the decoder broken
 * input. In memory row 0 is the bottom row, while the PNG file stores the top row first, so both
 * directions have to flip. PNG must come back exactly, JPEG only closely and without its alpha.
 * Broken input must give no image together with a reason, and the helpers here build headers that
 * are well formed but claim huge sizes.
 */
#include <gtest/gtest.h>

#include "engine/assets/ImageCodec.h"

using namespace engine;

namespace {

// 3x2 with distinct pixels; row 0 is the bottom row.
std::vector<Color32> sample() {
    return {{255, 0, 0, 255},  {0, 255, 0, 128},    {0, 0, 255, 0},
            {10, 20, 30, 255}, {200, 100, 50, 255}, {255, 255, 255, 255}};
}

// The checksum PNG uses, worked out bit by bit. The term 0u - (c & 1u) is all ones when the low
// bit is set and zero otherwise, so the constant is mixed in without a branch.
uint32_t crc32(const std::vector<uint8_t>& data) {
    uint32_t c = 0xffffffffu;
    for (uint8_t b : data) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// PNG stores numbers with the highest byte first: 100000 is written as 00 01 86 a0.
void putBe32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
}

// A PNG signature, an IHDR chunk (valid CRC) claiming the given size, no pixel data.
std::vector<uint8_t> pngHeaderClaiming(uint32_t w, uint32_t h) {
    std::vector<uint8_t> v = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The length counts only the chunk's data, 4 + 4 + 5 = 13 bytes, not its type or its CRC.
    putBe32(v, 13);
    std::vector<uint8_t> chunk = {'I', 'H', 'D', 'R'};
    putBe32(chunk, w);
    putBe32(chunk, h);
    // 8 bits per channel, colour type 6 (RGBA), then the standard compression and filter methods
    // and no interlacing.
    chunk.insert(chunk.end(), {8, 6, 0, 0, 0});
    v.insert(v.end(), chunk.begin(), chunk.end());
    // The CRC covers type and data but not the length, which is why the chunk is built apart from
    // v.
    putBe32(v, crc32(chunk));
    // An empty IDAT so the reader stops at the image data.
    putBe32(v, 0);
    const std::vector<uint8_t> idat = {'I', 'D', 'A', 'T'};
    v.insert(v.end(), idat.begin(), idat.end());
    putBe32(v, crc32(idat));
    return v;
}

}  // namespace

TEST(ImageCodecTest, PngRoundTripIsExactAndKeepsRowsBottomUp) {
    const auto px = sample();
    const auto bytes = ImageCodec::EncodePng(3, 2, px);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(ImageCodec::Sniff(bytes), ImageFormat::Png);
    auto img = ImageCodec::Decode(bytes);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 3);
    EXPECT_EQ(img->height, 2);
    // The sample has a blue pixel with alpha 0, so this also shows that colour under full
    // transparency is kept.
    EXPECT_EQ(img->pixels, px);

    // In the file the first row is the top one.
    std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6};  // 1x2, bottom (1,2,3), top (4,5,6)
    auto img2 = ImageCodec::Decode(ImageCodec::EncodePngRgb(1, 2, rgb));
    ASSERT_TRUE(img2);
    // RGB input has no alpha, and decoding fills it with 255.
    EXPECT_EQ(img2->pixels[0], (Color32{1, 2, 3, 255}));
    EXPECT_EQ(img2->pixels[1], (Color32{4, 5, 6, 255}));
}

TEST(ImageCodecTest, JpegRoundTripIsCloseAndOpaque) {
    // Flat colour halves: bottom half red, top half blue; JPEG keeps them close.
    const int w = 16, h = 16;
    std::vector<Color32> px(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[y * w + x] = y < 8 ? Color32{220, 30, 30, 100} : Color32{30, 30, 220, 255};
    const auto bytes = ImageCodec::EncodeJpeg(w, h, px, 75);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(ImageCodec::Sniff(bytes), ImageFormat::Jpeg);
    auto img = ImageCodec::Decode(bytes);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->pixels.size(), px.size());
    auto near = [](Color32 a, Color32 b) {
        return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12;
    };
    // Rows 2 and 13 lie well inside the two halves, away from the edge at row 8 where JPEG blurs.
    // An upside-down result would swap the two colours.
    EXPECT_TRUE(near(img->pixels[2 * w + 3], {220, 30, 30, 255}));
    EXPECT_TRUE(near(img->pixels[13 * w + 3], {30, 30, 220, 255}));
    // This pixel went in with alpha 100, which JPEG cannot store.
    EXPECT_EQ(img->pixels[0].a, 255);
}

TEST(ImageCodecTest, HostileBytesGiveNoneWithAReason) {
    const auto png = ImageCodec::EncodePng(3, 2, sample());
    const auto jpg = ImageCodec::EncodeJpeg(16, 16, std::vector<Color32>(256, Color32{9, 9, 9, 255}));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // The cut at 20 bytes ends right after the width: 8 for the signature, 4 for the length, 4 for
    // the type, 4 for the width. Dropping 16 bytes removes the 12-byte end chunk and the CRC of
    // the chunk before it. At 4 bytes a pixel, 16384x16384 would need 1 GiB, so it has to be
    // refused by its size.
    const std::vector<Case> cases = {
        {"empty", {}, "not a PNG or JPEG"},
        {"garbage", {'h', 'e', 'l', 'l', 'o', 0, 1, 2, 3}, "not a PNG or JPEG"},
        {"png cut in the header", {png.begin(), png.begin() + 20}, "bad PNG"},
        {"png cut in the data", {png.begin(), png.end() - 16}, "bad PNG"},
        {"png claiming 100000x100000", pngHeaderClaiming(100000, 100000), "PNG"},
        {"png claiming 16384x16384", pngHeaderClaiming(16384, 16384), "out of range"},
        {"jpeg signature only", {0xff, 0xd8, 0xff}, "bad JPEG"},
        {"jpeg cut in half", {jpg.begin(), jpg.begin() + jpg.size() / 2}, "bad JPEG"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ImageCodec::Decode(c.bytes, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    EXPECT_EQ(ImageCodec::LoadTexture(std::vector<uint8_t>{1, 2, 3}, "x", true, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(ImageCodecTest, LoadTextureNamesAndFillsTheTexture) {
    auto tex = ImageCodec::LoadTexture(ImageCodec::EncodePng(3, 2, sample()), "icon");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->name(), "icon");
    // Pixel (1, 0) is sample entry 1, and (2, 1) is entry 1 * 3 + 2 = 5.
    EXPECT_EQ(tex->GetPixel(1, 0), (Color32{0, 255, 0, 128}));
    EXPECT_EQ(tex->GetPixel(2, 1), (Color32{255, 255, 255, 255}));
    EXPECT_TRUE(ImageCodec::EncodePng(0, 4, {}).empty());
}
