// Off-screen colour targets: a GL texture with its framebuffer, no depth
// buffer. The GPU object is made on Create (or on first use as a target) and
// can be lost, as on a device whose context goes away: IsCreated() then
// reads false and contentsLost() true until it is made again. A pool of
// temporaries serves per-frame effect images; unused ones are freed after
// a few frames.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Color.h"

namespace engine {

enum class RenderTextureFormat { Default, ARGB32, RGB565, R8 };

class RenderTexture : public Asset {
public:
    RenderTexture(int width, int height, int depthBits = 0, RenderTextureFormat format = RenderTextureFormat::Default);
    ~RenderTexture() override;
    const char* assetType() const override { return "RenderTexture"; }

    int width() const { return width_; }
    int height() const { return height_; }
    int depth() const { return depth_; }
    RenderTextureFormat format() const { return format_; }

    // Makes the GPU object (cleared to transparent black); false without GL.
    bool Create();
    bool IsCreated() const { return gpu_.texture != 0; }
    // The GPU object was lost since it was made (and not made again).
    bool contentsLost() const { return lost_; }
    // Frees the GPU object; the asset stays usable and is made again on use.
    void Release();
    // Fills with a colour (makes the GPU object if needed).
    void Clear(Color color);

    // Test and device hooks: drop the GPU object as a lost context would.
    void LoseContents();
    static void LoseAllContents();

    // Temporaries: reuses a released one of the same size, depth and format.
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits = 0,
                                                       RenderTextureFormat format = RenderTextureFormat::Default);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt);
    // Called once a frame: frees temporaries released and unused for a while.
    static void CollectTemporaries();
    // Frees every temporary not in use now (memory clean-up); how many went.
    static size_t FreeUnusedTemporaries();
    static size_t temporaryCount();

    struct GpuState {
        uint32_t texture = 0;
        uint32_t framebuffer = 0;
    };
    GpuState& gpu() const { return gpu_; }

protected:
    void onDestroy() override {
        Release();
        lost_ = false;
    }

private:
    friend class Renderer;
    int width_, height_, depth_;
    RenderTextureFormat format_;
    bool lost_ = false;
    mutable GpuState gpu_;
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

}  // namespace engine
