/*
 * Keeps an image in memory as one row-by-row array, pixel (x, y) at y * width + x, and reads,
 * samples and writes it. Point and bilinear reads share one rule for coordinates outside the
 * image. Writes change the array alone; Apply moves the version that tells the renderer to upload.
 * The GPU object is given back through the releaseGpu hook, on Destroy or in the destructor.
 */
#include "engine/assets/Texture.h"

#include "engine/reflect/ClassDB.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// With size 4, Repeat turns 5 into 1 and -1 into 3 (the remainder of -1 is -1, hence the added
// size); Clamp turns them into 3 and 0. Size must be at least 1, which the constructors ensure.
int wrapIndex(int i, int size, WrapMode mode) {
    if (mode == WrapMode::Repeat) {
        i %= size;
        return i < 0 ? i + size : i;
    }
    return std::clamp(i, 0, size - 1);
}
}  // namespace

Texture::Texture(int width, int height, bool readable)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      readable_(readable),
      pixels_(static_cast<size_t>(width_) * height_, Color32{0, 0, 0, 0}) {}

Texture::Texture(int width, int height, std::span<const Color32> pixels, bool readable)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), readable_(readable) {
    const size_t n = static_cast<size_t>(width_) * height_;
    pixels_.reserve(n);
    // Surplus input is ignored, and the resize below fills a shortfall with transparent black, so
    // the array has exactly n entries.
    pixels_.assign(pixels.begin(), pixels.begin() + std::min(n, pixels.size()));
    pixels_.resize(n, Color32{0, 0, 0, 0});
}

void Texture::checkReadable() const {
    if (!readable_)
        throw AssetError("Texture '" + name() +
                         "' is not readable: its pixels are kept for drawing only; mark it readable to read them");
}

Color32 Texture::GetPixel(int x, int y) const {
    checkReadable();
    x = wrapIndex(x, width_, wrapMode);
    y = wrapIndex(y, height_, wrapMode);
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

Color Texture::GetPixelBilinear(float u, float v) const {
    checkReadable();
    const float fx = u * width_ - 0.5f;
    const float fy = v * height_ - 0.5f;
    // floor rather than a plain cast, which rounds towards zero: at u = 0, fx is -0.5, giving x0 =
    // -1 and tx = 0.5, where a cast would give 0 and a negative weight. At width 4 and u = 0.5, fx
    // is 1.5, an even mix of texels 1 and 2.
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - x0;
    const float ty = fy - y0;
    auto at = [&](int x, int y) {
        return pixels_[static_cast<size_t>(wrapIndex(y, height_, wrapMode)) * width_ + wrapIndex(x, width_, wrapMode)]
            .toColor();
    };
    const Color bottom = Color::Lerp(at(x0, y0), at(x0 + 1, y0), tx);
    const Color top = Color::Lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
    return Color::Lerp(bottom, top, ty);
}

std::vector<Color32> Texture::GetPixels(int x, int y, int w, int h) const {
    checkReadable();
    std::vector<Color32> out;
    out.reserve(static_cast<size_t>(std::max(w, 0)) * std::max(h, 0));
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) out.push_back(GetPixel(x + col, y + row));
    return out;
}

// A block with too few pixels is ignored as a whole, while one that overlaps the edge is clipped:
// x = -1 with w = 2 writes just its second column, to column 0. Works on unreadable textures too.
void Texture::SetPixels(int x, int y, int w, int h, std::span<const Color32> pixels) {
    if (w <= 0 || h <= 0 || pixels.size() < static_cast<size_t>(w) * h) return;
    for (int row = 0; row < h; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= height_) continue;
        for (int col = 0; col < w; ++col) {
            const int tx = x + col;
            if (tx < 0 || tx >= width_) continue;
            pixels_[static_cast<size_t>(ty) * width_ + tx] = pixels[static_cast<size_t>(row) * w + col];
        }
    }
}

// A texture dropped without Destroy still gives its GPU object back.
Texture::~Texture() {
    if (gpu_.id && releaseGpu) releaseGpu(gpu_);
}

void Texture::onDestroy() {
    // The destructor makes the same test later, so the hook has to zero the id, or the GPU object
    // would be released twice.
    if (gpu_.id && releaseGpu) releaseGpu(gpu_);
    pixels_.clear();
    pixels_.shrink_to_fit();
}

// Needs no Apply: a texture starts at version 1 and its GPU state at 0, so the first upload is
// already due.
const std::shared_ptr<Texture>& Texture::whiteTexture() {
    static const std::shared_ptr<Texture> white = [] {
        auto t = std::make_shared<Texture>(1, 1, true);
        t->setName("White");
        t->SetPixel(0, 0, Color32{255, 255, 255, 255});
        return t;
    }();
    return white;
}

namespace {
struct TextureMembers {
    static void bindMembers(ClassBinder<Texture>& b) {
        b.property("width", &Texture::width, nullptr).doc("Width in pixels.").bind();
        b.property("height", &Texture::height, nullptr).doc("Height in pixels.").bind();
    }
};
}  // namespace

NH_REGISTER_CLASS_WITH(Texture, "Engine.Texture", Asset, TextureMembers);

}  // namespace engine
