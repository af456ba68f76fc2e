// An RGBA8 image. Row 0 is the bottom row (y up, as texture coordinates
// are). Pixel reads need the readable flag; the renderer uploads the pixels
// when their version moves past the one it uploaded (apply()).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Color.h"

namespace engine {

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };

// Shared ownership can be had back from a plain pointer (weak_from_this) where
// a texture arrives through the reflection path.
class Texture : public Asset, public std::enable_shared_from_this<Texture> {
public:
    static constexpr const char* kAssetType = "Texture2D";
    Texture(int width, int height, bool readable = true);
    // Takes its pixels (rows bottom-up, width * height of them) at once.
    Texture(int width, int height, std::span<const Color32> pixels, bool readable);
    ~Texture() override;
    const char* assetType() const override { return kAssetType; }

    int width() const { return width_; }
    int height() const { return height_; }
    bool isReadable() const { return readable_; }
    void setReadable(bool readable) { readable_ = readable; }
    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Clamp;

    // Point read; coordinates outside the image clamp or wrap by wrapMode.
    // Throws AssetError when the texture is not readable.
    Color32 GetPixel(int x, int y) const;
    // Bilinear read at normalised coordinates; texel i's centre is at
    // (i + 0.5) / size, so u = 0.5 / width reads texel 0 exactly.
    Color GetPixelBilinear(float u, float v) const;
    // Block of w*h pixels, rows bottom-up. Throws AssetError when unreadable.
    std::vector<Color32> GetPixels(int x, int y, int w, int h) const;
    std::vector<Color32> GetPixels() const { return GetPixels(0, 0, width_, height_); }
    // Writes a block (rows bottom-up); parts outside the image are dropped.
    void SetPixels(int x, int y, int w, int h, std::span<const Color32> pixels);
    void SetPixel(int x, int y, Color32 c) { SetPixels(x, y, 1, 1, std::span(&c, 1)); }
    // Marks the pixels for upload before the next draw.
    void Apply() { ++version_; }
    uint64_t version() const { return version_; }

    // Whole image, rows bottom-up, 4 bytes a pixel; no readable check (the
    // renderer and the encoders use it).
    const std::vector<Color32>& raw() const { return pixels_; }
    std::vector<Color32>& raw() { return pixels_; }

    // Renderer-owned GPU state: the texture object and the version it holds.
    struct GpuState {
        uint32_t id = 0;
        uint64_t version = 0;
    };
    GpuState& gpu() const { return gpu_; }
    // Called by the renderer to free its GPU object when the asset dies.
    static inline void (*releaseGpu)(GpuState&) = nullptr;

    // A 1x1 opaque white texture shared by every untextured draw.
    static const std::shared_ptr<Texture>& whiteTexture();

protected:
    void onDestroy() override;

private:
    void checkReadable() const;
    int width_;
    int height_;
    bool readable_;
    uint64_t version_ = 1;
    std::vector<Color32> pixels_;
    mutable GpuState gpu_;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine
