// The GL ES 3.0 device: every GL call of the renderer, on the context it
// was given (current on the main thread for the process).
#pragma once

#include <memory>
#include <string>

#include "engine/render/GlContext.h"
#include "engine/render/ProgramBinaryCache.h"
#include "engine/render/RenderDevice.h"

namespace engine {

class GlesDevice : public RenderDevice {
public:
    // Linked programs are kept in programCache (a folder; "" = none) where
    // the driver can hand their binaries out.
    explicit GlesDevice(std::unique_ptr<GlContext> context, const std::string& programCache = {});
    ~GlesDevice() override;

    // The GL_RENDERER string.
    const std::string& name() const { return name_; }

    bool draws() const override { return true; }
    bool hasWindow() const override { return context_->hasWindow(); }
    int maxTextureSize() const override { return maxTextureSize_; }

    ProgramError createProgram(const std::string& vertex, const std::string& fragment, uint32_t& id,
                               std::vector<ProgramUniform>& uniforms, std::string& log) override;
    void deleteProgram(uint32_t id) override;
    void useProgram(uint32_t id, const BlendState& blend) override;
    void setMatrix(int location, const float* matrix) override;
    void setUniform(const GpuProgram::Uniform& uniform, const Vector4& v) override;
    void bindSampler(int unit, int location, uint32_t texture) override;
    void endPrograms() override;

    uint32_t texture(const Texture& t) override;
    void deleteTexture(uint32_t id) override;

    bool createTarget(RenderTexture& rt) override;
    void deleteTarget(RenderTexture::GpuState& g) override;
    void bindTarget(const RenderTexture& rt) override;
    void clear(Color color) override;
    void setClip(const ClipRect* clip) override;

    void uploadGeometry(const std::vector<Vertex>& verts, const std::vector<uint32_t>& idx) override;
    void drawTriangles(uint32_t firstIndex, uint32_t count) override;

    void readPixels(const RenderTexture& rt, uint8_t* rgba) override;

    void present(const RenderTexture& screen) override;
    bool pollWindow(int screenW, int screenH, const std::function<void(const WindowPointerEvent&)>& sink) override;

    Fence insertFence() override;
    void waitFence(Fence fence) override;
    void finish() override;
    void reportErrors() override;

private:
    std::unique_ptr<GlContext> context_;
    std::string name_;
    std::string driver_;  // renderer, version and attribute layout: what a program binary is valid for
    ProgramBinaryCache programs_;
    uint32_t vao_ = 0, vbo_ = 0, ibo_ = 0;
    int maxTextureSize_ = 2048;
    bool reportedError_ = false;
};

}  // namespace engine
