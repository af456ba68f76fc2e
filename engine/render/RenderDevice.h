// What the renderer asks of a graphics API: programs, geometry buffers,
// textures, render targets, draws, read-back and per-frame fences. The
// renderer keeps the order of a frame (cameras, passes, overlay, capture)
// and a device only carries out its commands, so GL ES is one device and
// the null device, serving runs without a GL context, another.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"

namespace engine {

class Texture;
struct ClipRect;
struct WindowPointerEvent;

class RenderDevice {
public:
    virtual ~RenderDevice() = default;

    // False for a device that draws nothing.
    virtual bool draws() const = 0;
    virtual bool hasWindow() const { return false; }
    virtual int maxTextureSize() const = 0;

    // Programs. A uniform as the program declares it; the renderer decides
    // what feeds it.
    struct ProgramUniform {
        std::string name;
        int location = -1;
        uint32_t type = 0;
        bool sampler = false;
    };
    enum class ProgramError { None, Compile, Link };
    // Compiles and links a vertex and a fragment stage with the three vertex
    // attributes bound, into id; on failure the info log is in `log`.
    virtual ProgramError createProgram(const std::string& vertex, const std::string& fragment, uint32_t& id,
                                       std::vector<ProgramUniform>& uniforms, std::string& log) = 0;
    virtual void deleteProgram(uint32_t id) = 0;
    virtual void useProgram(uint32_t id, const BlendState& blend) = 0;
    virtual void setMatrix(int location, const float* matrix) = 0;
    // A value of the uniform's declared type taken from v (ints from v.x).
    virtual void setUniform(const GpuProgram::Uniform& uniform, const Vector4& v) = 0;
    virtual void bindSampler(int unit, int location, uint32_t texture) = 0;
    // After a program's uniforms and samplers are set: texture unit 0 active again.
    virtual void endPrograms() = 0;

    // Textures: uploads the pixels when they changed since the last upload,
    // binds it with its filter and wrap modes; its name.
    virtual uint32_t texture(const Texture& t) = 0;
    virtual void deleteTexture(uint32_t id) = 0;

    // Render targets: colour texture and framebuffer, started transparent black.
    virtual bool createTarget(RenderTexture& rt) = 0;
    virtual void deleteTarget(RenderTexture::GpuState& g) = 0;
    // Draws go to the target, over the whole of it, unclipped.
    virtual void bindTarget(const RenderTexture& rt) = 0;
    virtual void clear(Color color) = 0;
    virtual void setClip(const ClipRect* clip) = 0;

    // Geometry of the draws that follow, and one indexed draw of it.
    virtual void uploadGeometry(const std::vector<Vertex>& verts, const std::vector<uint32_t>& idx) = 0;
    virtual void drawTriangles(uint32_t firstIndex, uint32_t count) = 0;

    // RGBA rows bottom-up, width * height * 4 bytes.
    virtual void readPixels(const RenderTexture& rt, uint8_t* rgba) = 0;

    // The screen target into the window (letterboxed), then swap.
    virtual void present(const RenderTexture& screen) = 0;
    // False once the window asked to close.
    virtual bool pollWindow(int screenW, int screenH, const std::function<void(const WindowPointerEvent&)>& sink) = 0;

    // Fences: one after each frame's commands (flushed), waited on when it is
    // the oldest of too many in flight.
    using Fence = void*;
    virtual Fence insertFence() = 0;
    virtual void waitFence(Fence fence) = 0;
    virtual void finish() = 0;
    // Says once that the API reported an error during a frame.
    virtual void reportErrors() = 0;
};

}  // namespace engine
