/*
 * Turns the renderer's calls into GL ES 3 calls on a context that must already be current when the
 * constructor runs. Programs come from stored driver binaries when one loads, otherwise from
 * source, and a fresh link is offered back to the store. Drawing relies on GL's bound state:
 * bindTarget, then uploadGeometry, useProgram, the uniform and sampler setters, and finally
 * drawTriangles. One vertex array and one pair of buffers serve all geometry. Targets are
 * offscreen framebuffers, and present scales one of them into the window.
 */
#include "engine/render/GlesDevice.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>

#include "engine/assets/Texture.h"
#include "engine/platform/Log.h"
#include "engine/render/OverlayDrawList.h"

namespace engine {

namespace {

GLenum glFactor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::SrcColor:
            return GL_SRC_COLOR;
        case BlendFactor::OneMinusSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SrcAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstColor:
            return GL_DST_COLOR;
        case BlendFactor::OneMinusDstColor:
            return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::DstAlpha:
            return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
    }
    return GL_ONE;
}

// Shaders and programs keep their logs behind getters of one shape.
std::string infoLog(GLuint object, decltype(&glGetShaderInfoLog) get) {
    // A longer log is cut to fit: GL writes at most 2047 characters plus a terminator, and n
    // excludes the terminator.
    char buf[2048];
    GLsizei n = 0;
    get(object, sizeof buf, &n, buf);
    return std::string(buf, size_t(n));
}

// Returns 0 on failure with the driver's message appended to log, so a caller compiling both
// stages can collect both messages. On success the caller owns the shader object.
GLuint compileStage(GLenum type, const std::string& src, std::string& log) {
    GLuint s = glCreateShader(type);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        log += (type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + infoLog(s, glGetShaderInfoLog);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Works on any linked program, whether loaded from a binary or built from source, because it asks
// the driver for what is active after linking.
void readUniforms(GLuint prog, std::vector<RenderDevice::ProgramUniform>& uniforms) {
    GLint count = 0;
    glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(prog, GLuint(i), sizeof name, &len, &size, &type, name);
        std::string n(name, size_t(len));
        // GL reports an array uniform with its first index, so "weights[0]" is cut to "weights".
        // Looking up the bare name still gives the location of element 0.
        if (auto b = n.find('['); b != std::string::npos) n.resize(b);
        RenderDevice::ProgramUniform u;
        u.location = glGetUniformLocation(prog, n.c_str());
        u.type = type;
        u.sampler = type == GL_SAMPLER_2D;
        u.name = std::move(n);
        uniforms.push_back(std::move(u));
    }
}

// The vertex attributes every program is linked with, at the locations the
// vertex layout feeds. They are part of a linked binary, so of its key.
constexpr struct {
    GLuint location;
    const char* name;
} kAttributes[] = {{0, "nh_Position"}, {1, "nh_Color"}, {2, "nh_UV0"}};

// Builds "|nh_Position=0|nh_Color=1|nh_UV0=2". Changing a name or location changes the cache key,
// so binaries linked with the old locations are no longer found.
std::string attributeLayout() {
    std::string layout;
    for (const auto& a : kAttributes) layout += std::string("|") + a.name + "=" + std::to_string(a.location);
    return layout;
}

// A stored binary the driver accepts, linked into a new program; 0 otherwise.
GLuint loadProgram(const ProgramBinaryCache& cache, const std::string& key) {
    const auto binary = cache.find(key);
    if (!binary) return 0;
    GLuint prog = glCreateProgram();
    glProgramBinary(prog, binary->format, binary->bytes.data(), GLsizei(binary->bytes.size()));
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (ok) return prog;
    // Another driver's binary, or a damaged one: compiled from the sources instead.
    glDeleteProgram(prog);
    // A rejected binary can leave GL errors behind, which would otherwise be blamed on later
    // calls. The limit of eight keeps the loop from spinning forever if the context returns an
    // error each time.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {}
    return 0;
}

// Storing is best effort: no binary length, a GL error or an empty result just returns, and the
// program stays usable. An error left pending by an earlier call also prevents the store.
void storeProgram(const ProgramBinaryCache& cache, const std::string& key, GLuint prog) {
    GLint length = 0;
    glGetProgramiv(prog, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return;
    ProgramBinaryCache::Binary binary;
    binary.bytes.resize(size_t(length));
    GLenum format = 0;
    glGetProgramBinary(prog, length, &length, &format, binary.bytes.data());
    if (glGetError() != GL_NO_ERROR || length <= 0) return;
    // The driver writes the actual size back into length, which may be less than it first
    // announced, so the unused tail is dropped before storing.
    binary.bytes.resize(size_t(length));
    binary.format = format;
    cache.store(key, binary);
}

}  // namespace

GlesDevice::GlesDevice(std::unique_ptr<GlContext> context, const std::string& programCache)
    : context_(std::move(context)) {
    if (auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) name_ = name;
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // The version string is part of the key because a driver update can make old binaries unusable
    // even on the same renderer.
    driver_ = name_ + "|" + (version ? version : "") + attributeLayout();
    GLint binaryFormats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &binaryFormats);
    // With no binary format offered by the driver, programs_ keeps its default state and the
    // folder is not passed on.
    if (binaryFormats > 0) programs_ = ProgramBinaryCache(programCache);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The element buffer binding is recorded in the vertex array, so the vertex array must be
    // bound first. That is why uploadGeometry can fill the index buffer without binding it again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    // Each attribute pointer captures the buffer bound to GL_ARRAY_BUFFER at this moment. Later
    // uploads reuse the same buffer name, so these pointers need no second setup.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    // The four colour bytes are normalised: 255 reaches the shader as 1.0 and 0 as 0.0.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv0)));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Dithering is on by default in GL ES and could alter colours written to low-precision targets
    // such as RGB565.
    glDisable(GL_DITHER);
}

GlesDevice::~GlesDevice() = default;

// ---------------------------------------------------------------- programs

RenderDevice::ProgramError GlesDevice::createProgram(const std::string& vertex, const std::string& fragment,
                                                     uint32_t& id, std::vector<ProgramUniform>& uniforms,
                                                     std::string& log) {
    id = 0;
    // An empty key means that the cache is off, and the steps below test it to skip loading, the
    // retrievable hint and storing.
    const std::string key = programs_.enabled() ? ProgramBinaryCache::key(driver_, vertex, fragment) : "";
    if (!key.empty()) {
        // Errors still pending are an earlier call's: reported as the frame's
        // before the binary calls, whose own errors are read and cleared here.
        reportErrors();
        if (GLuint prog = loadProgram(programs_, key)) {
            id = prog;
            readUniforms(prog, uniforms);
            return ProgramError::None;
        }
    }
    // Both stages are compiled before either result is checked, so one failed attempt can report
    // errors from the vertex and the fragment source together.
    GLuint vs = compileStage(GL_VERTEX_SHADER, vertex, log);
    GLuint fs = compileStage(GL_FRAGMENT_SHADER, fragment, log);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return ProgramError::Compile;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    // Attribute locations and the retrievable hint take effect only at link time, so both must be
    // set before glLinkProgram.
    for (const auto& a : kAttributes) glBindAttribLocation(prog, a.location, a.name);
    if (!key.empty()) glProgramParameteri(prog, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(prog);
    // The shaders are still attached, so GL only marks them for deletion and frees them when the
    // program goes. This also covers the failed link below.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        log = infoLog(prog, glGetProgramInfoLog);
        glDeleteProgram(prog);
        return ProgramError::Link;
    }
    id = prog;
    if (!key.empty()) storeProgram(programs_, key, prog);
    readUniforms(prog, uniforms);
    return ProgramError::None;
}

void GlesDevice::deleteProgram(uint32_t id) { glDeleteProgram(id); }

// Uniform calls act on the program in use, so this must precede setMatrix, setUniform and
// bindSampler. Colour and alpha get separate blend factors, and disabled blending leaves the old
// factors set but without effect.
void GlesDevice::useProgram(uint32_t id, const BlendState& b) {
    glUseProgram(id);
    if (b.enabled) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(glFactor(b.src), glFactor(b.dst), glFactor(b.srcAlpha), glFactor(b.dstAlpha));
    } else {
        glDisable(GL_BLEND);
    }
}

// The matrix must be 16 floats in column-major order, since GL is told not to transpose it.
void GlesDevice::setMatrix(int location, const float* matrix) { glUniformMatrix4fv(location, 1, GL_FALSE, matrix); }

// Each value arrives as a Vector4, and the type recorded from the linked program decides how many
// components are sent. Passing (1, 2, 3, 4) to a vec2 sends 1 and 2. Types not listed, such as
// matrices and samplers, are ignored here.
void GlesDevice::setUniform(const GpuProgram::Uniform& u, const Vector4& v) {
    switch (u.glType) {
        case GL_FLOAT:
            glUniform1f(u.location, v.x);
            break;
        case GL_FLOAT_VEC2:
            glUniform2f(u.location, v.x, v.y);
            break;
        case GL_FLOAT_VEC3:
            glUniform3f(u.location, v.x, v.y, v.z);
            break;
        case GL_FLOAT_VEC4:
            glUniform4f(u.location, v.x, v.y, v.z, v.w);
            break;
        case GL_INT:
        case GL_BOOL:
            // Conversion drops the fraction, so 2.9 becomes 2, and a bool is false for values
            // strictly between -1 and 1.
            glUniform1i(u.location, int(v.x));
            break;
        default:
            break;
    }
}

void GlesDevice::bindSampler(int unit, int location, uint32_t texture) {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, texture);
    // The sampler takes the plain unit number, not the GL enum: unit 2 binds at GL_TEXTURE2 and
    // sends 2.
    glUniform1i(location, unit);
}

// Goes back to unit 0 so that later texture creation and uploads, which bind on the active unit,
// do not disturb a higher one.
void GlesDevice::endPrograms() { glActiveTexture(GL_TEXTURE0); }

// ---------------------------------------------------------------- textures

uint32_t GlesDevice::texture(const Texture& t) {
    Texture::GpuState& s = t.gpu();
    if (!s.id) glGenTextures(1, &s.id);
    glBindTexture(GL_TEXTURE_2D, s.id);
    if (s.version != t.version()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.raw().data());
        s.version = t.version();
    }
    // Set on each call, outside the version check, so a changed filter or wrap mode applies
    // without a new upload. Only level 0 exists, so the minifying filter must be one that needs no
    // mipmaps.
    const GLint filter = t.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    const GLint wrap = t.wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return s.id;
}

void GlesDevice::deleteTexture(uint32_t id) { glDeleteTextures(1, &id); }

// ---------------------------------------------------------------- render targets

bool GlesDevice::createTarget(RenderTexture& rt) {
    auto& g = rt.gpu();
    GLenum internal = GL_RGBA8, format = GL_RGBA, type = GL_UNSIGNED_BYTE;
    switch (rt.format()) {
        case RenderTextureFormat::RGB565:
            internal = GL_RGB565;
            format = GL_RGB;
            type = GL_UNSIGNED_SHORT_5_6_5;
            break;
        case RenderTextureFormat::R8:
            internal = GL_R8;
            // The type stays GL_UNSIGNED_BYTE, giving one byte per pixel.
            format = GL_RED;
            break;
        default:
            break;
    }
    glGenTextures(1, &g.texture);
    glBindTexture(GL_TEXTURE_2D, g.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), rt.width(), rt.height(), 0, format, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &g.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, g.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &g.framebuffer);
        glDeleteTextures(1, &g.texture);
        // Zeroed ids mark the target as not created, and deleteTarget then has nothing to delete.
        g = {};
        return false;
    }
    // A new target starts transparent black, not with whatever memory held.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

void GlesDevice::deleteTarget(RenderTexture::GpuState& g) {
    if (g.framebuffer) glDeleteFramebuffers(1, &g.framebuffer);
    if (g.texture) glDeleteTextures(1, &g.texture);
    g = {};
}

// Viewport and scissor belong to the context, not to the framebuffer, so both are reset for the
// new target. A clip must therefore be set after this call.
void GlesDevice::bindTarget(const RenderTexture& rt) {
    glBindFramebuffer(GL_FRAMEBUFFER, rt.gpu().framebuffer);
    glViewport(0, 0, rt.width(), rt.height());
    glDisable(GL_SCISSOR_TEST);
}

void GlesDevice::clear(Color c) {
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

void GlesDevice::setClip(const ClipRect* clip) {
    if (clip) {
        glEnable(GL_SCISSOR_TEST);
        // GL rejects a negative size and would keep the previous box. Clamping turns a width of -5
        // into 0, so an empty clip draws nothing. The origin is the target's lower left corner.
        glScissor(clip->x, clip->y, std::max(clip->width, 0), std::max(clip->height, 0));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

// ---------------------------------------------------------------- geometry and draws

void GlesDevice::uploadGeometry(const std::vector<Vertex>& verts, const std::vector<uint32_t>& idx) {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex)), verts.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STREAM_DRAW);
}

// Both arguments count indices, three to a triangle. With an element buffer bound, the pointer is
// a byte offset: firstIndex 6 starts at byte 24.
void GlesDevice::drawTriangles(uint32_t firstIndex, uint32_t count) {
    glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(uintptr_t(firstIndex) * sizeof(uint32_t)));
}

// The caller provides width * height * 4 bytes, for example 32 for a 4 by 2 target. An alignment
// of 1 keeps the rows tightly packed.
void GlesDevice::readPixels(const RenderTexture& rt, uint8_t* rgba) {
    glBindFramebuffer(GL_FRAMEBUFFER, rt.gpu().framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL rows run bottom-up, as ours do.
    glReadPixels(0, 0, rt.width(), rt.height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

// ---------------------------------------------------------------- window and frames

void GlesDevice::present(const RenderTexture& screen) {
    if (!context_->hasWindow()) return;
    const int sw = screen.width(), sh = screen.height();
    int dw = 0, dh = 0;
    context_->drawableSize(dw, dh);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, screen.gpu().framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, dw, dh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Letterbox the virtual screen into the window, keeping its aspect.
    const double s = std::min(double(dw) / sw, double(dh) / sh);
    const int bw = int(sw * s), bh = int(sh * s);
    const int bx = (dw - bw) / 2, by = (dh - bh) / 2;
    glBlitFramebuffer(0, 0, sw, sh, bx, by, bx + bw, by + bh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    context_->swap();
}

// Without a window there is nothing to close, so the result is true and the caller keeps running.
bool GlesDevice::pollWindow(int screenW, int screenH, const std::function<void(const WindowPointerEvent&)>& sink) {
    return !context_->hasWindow() || context_->poll(screenW, screenH, sink);
}

RenderDevice::Fence GlesDevice::insertFence() {
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // waitFence does not ask for a flush itself, so the fence must be sent to the GPU here or the
    // wait might not end.
    glFlush();
    return fence;
}

// Blocks until the GPU has passed the fence, then deletes it, so each fence can be waited on once.
void GlesDevice::waitFence(Fence fence) {
    auto sync = static_cast<GLsync>(fence);
    glClientWaitSync(sync, 0, GL_TIMEOUT_IGNORED);
    glDeleteSync(sync);
}

void GlesDevice::finish() { glFinish(); }

void GlesDevice::reportErrors() {
    // Reading the error also clears it, so glGetError runs even after the one warning has been
    // logged. Later errors are consumed silently.
    if (GLenum err = glGetError(); err != GL_NO_ERROR && !reportedError_) {
        reportedError_ = true;
        Log::warning("GL reported error " + std::to_string(err) + " during a frame");
    }
}

}  // namespace engine
