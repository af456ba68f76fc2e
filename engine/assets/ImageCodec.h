// Image codecs: PNG through libpng and JPEG through libjpeg-turbo, to and from
// RGBA8 pixels with rows bottom-up (the Texture layout). Input bytes may come
// from a bundle or a download and are treated as hostile: a bad image gives
// none with a reason, never a crash, and sizes are checked before anything is
// allocated. No file I/O here; callers read and write the bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/math/Color.h"

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;  // rows bottom-up
};

enum class ImageFormat { Unknown, Png, Jpeg };

class ImageCodec {
public:
    // Largest side accepted when decoding; a header claiming more is refused
    // before any pixel memory is taken.
    static constexpr int kMaxSide = 16384;
    static constexpr uint64_t kMaxPixels = 64ull * 1024 * 1024;

    static constexpr uint64_t kMaxBytes = kMaxPixels * 4;

    static ImageFormat Sniff(std::span<const uint8_t> bytes);
    // Decodes PNG or JPEG by its signature. On failure returns none and, when
    // error is given, a reason ("not a PNG or JPEG image", "truncated", ...).
    // An image whose RGBA8 pixels would take more than maxBytes is refused
    // from its header.
    static std::optional<Image> Decode(std::span<const uint8_t> bytes, std::string* error = nullptr,
                                       uint64_t maxBytes = kMaxBytes);
    static std::optional<Image> DecodePng(std::span<const uint8_t> bytes, std::string* error = nullptr,
                                          uint64_t maxBytes = kMaxBytes);
    static std::optional<Image> DecodeJpeg(std::span<const uint8_t> bytes, std::string* error = nullptr,
                                           uint64_t maxBytes = kMaxBytes);

    // Encoders take rows bottom-up; empty result on failure (bad size).
    static std::vector<uint8_t> EncodePng(int width, int height, std::span<const Color32> pixels);
    // RGB only: alpha is dropped. quality 1..100.
    static std::vector<uint8_t> EncodeJpeg(int width, int height, std::span<const Color32> pixels, int quality = 75);
    // 3 bytes a pixel (RGB24), rows bottom-up.
    static std::vector<uint8_t> EncodePngRgb(int width, int height, std::span<const uint8_t> rgb);

    // Decodes into a new texture named name; none with the reason on failure.
    static TexturePtr LoadTexture(std::span<const uint8_t> bytes, const std::string& name, bool readable = true,
                                  std::string* error = nullptr);
};

}  // namespace engine
