// The device of a run without a GL context: nothing is created, drawn or
// read, so the player keeps running and says once why nothing is drawn.
#pragma once

#include "engine/render/RenderDevice.h"

namespace engine {

// Commands have empty bodies, and queries answer with fixed values, mostly 0, false or null. The
// object keeps no state, so its calls may come in any order.
class NullDevice : public RenderDevice {
public:
    bool draws() const override { return false; }
    int maxTextureSize() const override { return 0; }

    ProgramError createProgram(const std::string&, const std::string&, uint32_t& id, std::vector<ProgramUniform>&,
                               std::string& log) override;
    void deleteProgram(uint32_t) override {}
    void useProgram(uint32_t, const BlendState&) override {}
    void setMatrix(int, const float*) override {}
    void setUniform(const GpuProgram::Uniform&, const Vector4&) override {}
    void bindSampler(int, int, uint32_t) override {}
    void endPrograms() override {}

    uint32_t texture(const Texture&) override { return 0; }
    void deleteTexture(uint32_t) override {}

    bool createTarget(RenderTexture&) override { return false; }
    // Zeroes the names although there is nothing to free, so a RenderTexture whose state is passed
    // here reads as not created.
    void deleteTarget(RenderTexture::GpuState& g) override { g = {}; }
    void bindTarget(const RenderTexture&) override {}
    void clear(Color) override {}
    void setClip(const ClipRect*) override {}

    void uploadGeometry(const std::vector<Vertex>&, const std::vector<uint32_t>&) override {}
    void drawTriangles(uint32_t, uint32_t) override {}

    void readPixels(const RenderTexture&, uint8_t*) override {}

    void present(const RenderTexture&) override {}
    // True means the window has not asked to close; false would read as a close request. The sink
    // is not called, so no pointer events come from here.
    bool pollWindow(int, int, const std::function<void(const WindowPointerEvent&)>&) override { return true; }

    // Null is the only fence handed out, and waitFence returns at once whatever it gets.
    Fence insertFence() override { return nullptr; }
    void waitFence(Fence) override {}
    void finish() override {}
    void reportErrors() override {}
};

}  // namespace engine
