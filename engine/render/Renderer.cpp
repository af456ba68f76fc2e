#include "engine/render/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <deque>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/GlContext.h"
#include "engine/render/RendererComponent.h"
#include "engine/tasks/MainThread.h"

namespace engine {

namespace {

enum Builtin { kMatrixVP, kTexelSize, kScreenParams, kTime };

const int kMainTexId = Shader::PropertyToID("_MainTex");
const int kColorId = Shader::PropertyToID("_Color");

GLenum glFactor(BlendFactor f) {
    switch (f) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::SrcColor: return GL_SRC_COLOR;
    case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstColor: return GL_DST_COLOR;
    case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::DstAlpha: return GL_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
    }
    return GL_ONE;
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

GLuint compileStage(GLenum type, const std::string& src, std::string& log) {
    GLuint s = glCreateShader(type);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        GLsizei n = 0;
        glGetShaderInfoLog(s, sizeof buf, &n, buf);
        log += (type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + std::string(buf, size_t(n));
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

struct Renderer::Gl {
    std::unique_ptr<GlContext> context;
    GLuint vao = 0, vbo = 0, ibo = 0;
    RenderTexturePtr screen;
    MaterialPtr blitMaterial;
    TexturePtr white;
    bool reportedError = false;
    GLint maxTextureSize = 2048;
    // Fences of the frames the GL may still be working on, oldest first.
    std::deque<GLsync> inFlight;
};

Renderer& Renderer::instance() {
    // Never destroyed: components may unregister from static destructors.
    static Renderer* r = new Renderer();
    return *r;
}

Renderer::Renderer() : gl_(std::make_unique<Gl>()) {}
Renderer::~Renderer() = default;

bool Renderer::open(const RendererOptions& options) {
    if (opened_) {
        setScreenSize(options.width, options.height);
        return available_;
    }
    opened_ = true;
    std::string why;
    if (options.backend == RenderBackend::Window) {
        gl_->context = GlContext::CreateWindow(options.windowTitle, options.width, options.height, why);
        if (!gl_->context) Log::warning("No window (" + why + "); drawing off screen instead");
    }
    if (!gl_->context) gl_->context = GlContext::CreateHeadless(why);
    if (!gl_->context) {
        error_ = why;
        Log::error("Rendering is off: no GL ES 3.0 context could be made (" + why +
                   "); the player runs without drawing");
        return false;
    }
    available_ = true;
    if (auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) glRendererName_ = name;
    Log::info("Renderer: " + glRendererName_ + (gl_->context->hasWindow() ? " (window)" : " (headless)"));

    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &gl_->maxTextureSize);
    glGenVertexArrays(1, &gl_->vao);
    glGenBuffers(1, &gl_->vbo);
    glGenBuffers(1, &gl_->ibo);
    glBindVertexArray(gl_->vao);
    glBindBuffer(GL_ARRAY_BUFFER, gl_->vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl_->ibo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv0)));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);

    // GL names are freed on the main thread (the context's); a texture or
    // shader released elsewhere hands its names over.
    Texture::releaseGpu = [](Texture::GpuState& s) {
        const GLuint id = s.id;
        s = {};
        if (!id || !instance().available_) return;
        if (MainThread::isCurrent()) glDeleteTextures(1, &id);
        else MainThread::post([id] { glDeleteTextures(1, &id); });
    };
    Shader::releasePrograms = [](Shader& sh) {
        std::vector<GLuint> ids;
        for (auto& [key, p] : sh.programs())
            if (p.id) ids.push_back(p.id);
        sh.programs().clear();
        if (ids.empty() || !instance().available_) return;
        auto free = [ids] {
            for (GLuint id : ids) glDeleteProgram(id);
        };
        if (MainThread::isCurrent()) free();
        else MainThread::post(free);
    };
    gl_->white = Texture::whiteTexture();
    gl_->blitMaterial = std::make_shared<Material>(Shader::Find("Hidden/BlitCopy"));
    setScreenSize(options.width, options.height);
    return true;
}

bool Renderer::hasWindow() const { return gl_->context && gl_->context->hasWindow(); }

void Renderer::setScreenSize(int width, int height) {
    width = std::clamp(width, 1, 16384);
    height = std::clamp(height, 1, 16384);
    if (width == screenW_ && height == screenH_ && gl_->screen) return;
    screenW_ = width;
    screenH_ = height;
    if (!available_) return;
    if (gl_->screen) gl_->screen->Destroy();
    gl_->screen = std::make_shared<RenderTexture>(width, height);
    gl_->screen->setName("Screen");
    ensureTarget(*gl_->screen);
}

void Renderer::attach(Engine& engine) {
    if (screenW_ > 0) {
        engine.screen().width = screenW_;
        engine.screen().height = screenH_;
    }
    engine.setRenderPhase([this] { renderFrame(); });
}

// ---------------------------------------------------------------- registries

void Renderer::addCamera(Camera* c) { cameras_.push_back(c); }
void Renderer::removeCamera(Camera* c) { std::erase(cameras_, c); }
void Renderer::addDrawer(RendererComponent* r) { drawers_.push_back(r); }
void Renderer::removeDrawer(RendererComponent* r) {
    // Usually the newest goes first (scene teardown), so search from the back.
    auto it = std::find(drawers_.rbegin(), drawers_.rend(), r);
    if (it != drawers_.rend()) drawers_.erase(std::next(it).base());
}

// ---------------------------------------------------------------- GL objects

uint32_t Renderer::textureName(const TextureRef& ref) {
    if (!available_) return 0;
    if (ref.renderTexture) {
        if (ref.renderTexture->isDestroyed()) return textureName(TextureRef(gl_->white));
        ensureTarget(*ref.renderTexture);
        return ref.renderTexture->gpu().texture;
    }
    const Texture* t = ref.texture && !ref.texture->isDestroyed() ? ref.texture.get() : gl_->white.get();
    if (t->width() > gl_->maxTextureSize || t->height() > gl_->maxTextureSize) {
        // Drawn white; said once per texture (its version marks it as reported).
        if (t->gpu().version != t->version()) {
            Log::error("Texture '" + t->name() + "' " + std::to_string(t->width()) + "x" + std::to_string(t->height()) +
                       " is larger than this device draws (" + std::to_string(gl_->maxTextureSize) + ")");
            t->gpu().version = t->version();
        }
        t = gl_->white.get();
    }
    Texture::GpuState& s = t->gpu();
    if (!s.id) glGenTextures(1, &s.id);
    glBindTexture(GL_TEXTURE_2D, s.id);
    if (s.version != t->version()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t->raw().data());
        s.version = t->version();
    }
    const GLint filter = t->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    const GLint wrap = t->wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return s.id;
}

bool Renderer::ensureTarget(RenderTexture& rt) {
    if (!available_ || rt.isDestroyed()) return false;
    auto& g = rt.gpu();
    if (g.texture) return true;
    if (rt.width() > gl_->maxTextureSize || rt.height() > gl_->maxTextureSize) {
        Log::error("Render texture '" + rt.name() + "' " + std::to_string(rt.width()) + "x" +
                   std::to_string(rt.height()) + " is larger than this device draws (" +
                   std::to_string(gl_->maxTextureSize) + ")");
        return false;
    }
    GLenum internal = GL_RGBA8, format = GL_RGBA, type = GL_UNSIGNED_BYTE;
    switch (rt.format()) {
    case RenderTextureFormat::RGB565: internal = GL_RGB565; format = GL_RGB; type = GL_UNSIGNED_SHORT_5_6_5; break;
    case RenderTextureFormat::R8: internal = GL_R8; format = GL_RED; break;
    default: break;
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
        Log::error("Render texture '" + rt.name() + "' " + std::to_string(rt.width()) + "x" +
                   std::to_string(rt.height()) + " could not be made a draw target");
        glDeleteFramebuffers(1, &g.framebuffer);
        glDeleteTextures(1, &g.texture);
        g = {};
        return false;
    }
    // A new target starts transparent black, not with whatever memory held.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    rt.lost_ = false;
    return true;
}

void Renderer::releaseTarget(RenderTexture& rt) {
    auto& g = rt.gpu();
    if (available_) {
        if (g.framebuffer) glDeleteFramebuffers(1, &g.framebuffer);
        if (g.texture) glDeleteTextures(1, &g.texture);
    }
    g = {};
}

bool Renderer::compile(const Shader& shader, int pass, uint32_t mask, GpuProgram& out) {
    out = {};
    if (!available_ || pass < 0 || pass >= shader.passCount()) {
        out.failed = true;
        out.log = available_ ? "no such pass" : "no GL context";
        return false;
    }
    std::string header = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    for (size_t i = 0; i < shader.keywords().size(); ++i)
        if (mask & (1u << i)) header += "#define " + shader.keywords()[i] + " 1\n";
    const ShaderPass& p = shader.passes()[size_t(pass)];
    GLuint vs = compileStage(GL_VERTEX_SHADER, header + shader.common() + p.vertex, out.log);
    GLuint fs = compileStage(GL_FRAGMENT_SHADER, header + shader.common() + p.fragment, out.log);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        out.failed = true;
        Log::error("Shader '" + shader.name() + "' pass " + std::to_string(pass) + " does not compile: " + out.log);
        return false;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glBindAttribLocation(prog, 0, "nh_Position");
    glBindAttribLocation(prog, 1, "nh_Color");
    glBindAttribLocation(prog, 2, "nh_UV0");
    glLinkProgram(prog);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        GLsizei n = 0;
        glGetProgramInfoLog(prog, sizeof buf, &n, buf);
        out.log = std::string(buf, size_t(n));
        out.failed = true;
        glDeleteProgram(prog);
        Log::error("Shader '" + shader.name() + "' pass " + std::to_string(pass) + " does not link: " + out.log);
        return false;
    }
    out.id = prog;
    GLint count = 0;
    glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
    int unit = 0;
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(prog, GLuint(i), sizeof name, &len, &size, &type, name);
        std::string n(name, size_t(len));
        if (auto b = n.find('['); b != std::string::npos) n.resize(b);
        GpuProgram::Uniform u;
        u.location = glGetUniformLocation(prog, n.c_str());
        u.glType = type;
        static const std::string texel = "_TexelSize";
        if (n == "nh_MatrixVP") {
            u.builtin = kMatrixVP;
        } else if (n == "_ScreenParams") {
            u.builtin = kScreenParams;
        } else if (n == "_Time") {
            u.builtin = kTime;
        } else if (n.size() > texel.size() && n.compare(n.size() - texel.size(), texel.size(), texel) == 0) {
            u.builtin = kTexelSize;
            u.propertyId = Shader::PropertyToID(n.substr(0, n.size() - texel.size()));
        } else {
            u.propertyId = Shader::PropertyToID(n);
        }
        if (type == GL_SAMPLER_2D) u.unit = unit++;
        out.uniforms.push_back(u);
    }
    return true;
}

// ---------------------------------------------------------------- drawing

void Renderer::bindTarget(RenderTexture* rt, int& w, int& h) {
    RenderTexture* target = rt ? rt : gl_->screen.get();
    if (!target || !ensureTarget(*target)) {
        w = h = 0;
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target->gpu().framebuffer);
    w = target->width();
    h = target->height();
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
}

void Renderer::applyProgram(const Material& mat, const TextureRef& mainTex, int pass, const float* viewProj,
                            int targetW, int targetH) {
    const Shader& shader = *mat.shader();
    GpuProgram& prog = shader.program(pass, mat.keywordMask());
    programOk_ = !prog.failed;
    if (prog.failed) return;
    glUseProgram(prog.id);
    const BlendState& b = shader.passes()[size_t(pass)].blend;
    if (b.enabled) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(glFactor(b.src), glFactor(b.dst), glFactor(b.srcAlpha), glFactor(b.dstAlpha));
    } else {
        glDisable(GL_BLEND);
    }
    auto textureOf = [&](int id) -> TextureRef {
        if (id == kMainTexId && mainTex) return mainTex;
        TextureRef t = mat.GetTexture(id);
        return t ? t : TextureRef(gl_->white);
    };
    for (const auto& u : prog.uniforms) {
        switch (u.builtin) {
        case kMatrixVP: glUniformMatrix4fv(u.location, 1, GL_FALSE, viewProj); continue;
        case kScreenParams:
            glUniform4f(u.location, float(targetW), float(targetH), 1.0f + 1.0f / float(std::max(targetW, 1)),
                        1.0f + 1.0f / float(std::max(targetH, 1)));
            continue;
        case kTime: {
            Engine* e = Engine::currentOrNull();
            const float t = e ? float(e->time().time) : 0.0f;
            glUniform4f(u.location, t / 20.0f, t, t * 2.0f, t * 3.0f);
            continue;
        }
        case kTexelSize: {
            const TextureRef t = textureOf(u.propertyId);
            const float w = float(std::max(t.width(), 1)), h = float(std::max(t.height(), 1));
            glUniform4f(u.location, 1.0f / w, 1.0f / h, w, h);
            continue;
        }
        default: break;
        }
        if (u.unit >= 0) {
            glActiveTexture(GLenum(GL_TEXTURE0 + u.unit));
            const GLuint name = textureName(textureOf(u.propertyId));
            glBindTexture(GL_TEXTURE_2D, name);
            glUniform1i(u.location, u.unit);
            continue;
        }
        const Material::Property* p = mat.find(u.propertyId);
        Vector4 v = p ? p->value : (u.propertyId == kColorId ? Vector4{1, 1, 1, 1} : Vector4{});
        switch (u.glType) {
        case GL_FLOAT: glUniform1f(u.location, v.x); break;
        case GL_FLOAT_VEC2: glUniform2f(u.location, v.x, v.y); break;
        case GL_FLOAT_VEC3: glUniform3f(u.location, v.x, v.y, v.z); break;
        case GL_FLOAT_VEC4: glUniform4f(u.location, v.x, v.y, v.z, v.w); break;
        case GL_INT:
        case GL_BOOL: glUniform1i(u.location, int(v.x)); break;
        default: break;
        }
    }
    glActiveTexture(GL_TEXTURE0);
}

void Renderer::uploadGeometry(const std::vector<Vertex>& verts, const std::vector<uint32_t>& idx) {
    glBindVertexArray(gl_->vao);
    glBindBuffer(GL_ARRAY_BUFFER, gl_->vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(Vertex)), verts.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STREAM_DRAW);
}

void Renderer::drawIndexed(const Material& mat, const TextureRef& tex, uint32_t firstIndex, uint32_t count,
                           const float* viewProj, int w, int h) {
    for (int p = 0; p < mat.shader()->passCount(); ++p) {
        applyProgram(mat, tex, p, viewProj, w, h);
        if (!programOk_) continue;
        glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(uintptr_t(firstIndex) * sizeof(uint32_t)));
        ++stats_.drawCalls;
    }
}

void Renderer::drawCameraInto(Camera& camera, RenderTexture* target) {
    int w = 0, h = 0;
    bindTarget(target, w, h);
    if (w == 0) return;
    if (camera.clearFlags == CameraClearFlags::SolidColor) {
        const Color c = camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Draw with the camera's own target size so its projection fits what it draws into.
    float vp[16];
    camera.viewProjection(vp);

    items_.clear();
    for (RendererComponent* r : drawers_) {
        if (!r->gameObject() || !r->isActiveAndEnabled()) continue;
        if (!((camera.cullingMask >> (r->gameObject()->layer() & 31)) & 1u)) continue;
        const Material* m = nullptr;
        TextureRef t;
        if (!r->drawInfo(m, t)) continue;
        items_.push_back({m, std::move(t), m->renderQueue(), r->sortDepth(), r->serial(), r});
    }
    // Drawers are listed in creation order, so a stable sort keeps it for ties.
    std::stable_sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        return a.depth > b.depth;
    });
    verts_.clear();
    indices_.clear();
    batches_.clear();
    for (const DrawItem& item : items_) {
        const auto start = static_cast<uint32_t>(indices_.size());
        item.drawer->appendGeometry(verts_, indices_);
        const auto count = static_cast<uint32_t>(indices_.size()) - start;
        if (count == 0) continue;
        if (!batches_.empty() && batches_.back().material == item.material && batches_.back().texture == item.texture) {
            batches_.back().indexCount += count;
            ++stats_.batchedDraws;
        } else {
            batches_.push_back({item.material, item.texture, start, count});
        }
    }
    if (batches_.empty()) return;
    uploadGeometry(verts_, indices_);
    for (const Batch& b : batches_) drawIndexed(*b.material, b.texture, b.firstIndex, b.indexCount, vp, w, h);
}

bool Renderer::paintsWholeScreen(Camera& camera) const {
    if (camera.targetTexture || !camera.postRenderHooks().empty()) return false;
    CameraEffect* last = nullptr;
    if (camera.gameObject())
        for (CameraEffect* e : camera.gameObject()->GetComponents<CameraEffect>())
            if (e->isActiveAndEnabled()) last = e;
    // Without effects the camera clears the screen itself; with them the
    // last one writes it (or the pass-on copy does, when it fails).
    return last ? last->coversDestination() : camera.clearFlags == CameraClearFlags::SolidColor;
}

void Renderer::renderCamera(Camera& camera) {
    if (!available_) return;
    ++stats_.cameras;
    const RenderTexturePtr target = camera.targetTexture;
    const int w = camera.pixelWidth(), h = camera.pixelHeight();

    struct Effect {
        CameraEffect* component = nullptr;
        const Camera::PostRenderHook* hook = nullptr;
    };
    std::vector<Effect> effects;
    if (camera.gameObject())
        for (CameraEffect* e : camera.gameObject()->GetComponents<CameraEffect>())
            if (e->isActiveAndEnabled()) effects.push_back({e, nullptr});
    for (auto& [id, hook] : camera.postRenderHooks())
        if (hook) effects.push_back({nullptr, &hook});
    if (effects.empty()) {
        drawCameraInto(camera, target.get());
        return;
    }
    // The camera draws into a temporary; each effect turns its source into
    // the next destination, the last one into the camera's target.
    RenderTexturePtr source = RenderTexture::GetTemporary(w, h);
    drawCameraInto(camera, source.get());
    for (size_t i = 0; i < effects.size(); ++i) {
        const bool last = i + 1 == effects.size();
        RenderTexturePtr next = last ? nullptr : RenderTexture::GetTemporary(w, h);
        const RenderTexturePtr& dest = last ? target : next;
        // An effect that fails, or turns itself off during its call, wrote
        // nothing: the image is passed on unchanged.
        bool passOn = false;
        try {
            if (effects[i].component) {
                CameraEffect* e = effects[i].component;
                e->OnRenderImage(source, dest);
                passOn = !e->isActiveAndEnabled();
            } else {
                (*effects[i].hook)(source, dest);
            }
        } catch (const std::exception& ex) {
            Log::error(std::string("Camera effect failed: ") + ex.what());
            passOn = true;
        }
        if (passOn) Blit(TextureRef(source), dest.get());
        RenderTexture::ReleaseTemporary(source);
        source = next;
    }
}

void Renderer::drawOverlay() {
    overlay_.runSources();
    if (overlay_.empty() || !available_) {
        overlay_.Clear();
        return;
    }
    int w = 0, h = 0;
    bindTarget(nullptr, w, h);
    if (w == 0) {
        overlay_.Clear();
        return;
    }
    // Screen pixels, origin bottom-left.
    const float vp[16] = {2.0f / float(w), 0, 0, 0, 0, 2.0f / float(h), 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    uploadGeometry(overlay_.vertices(), overlay_.indices());
    const auto& draws = overlay_.draws();
    for (size_t i = 0; i < draws.size();) {
        const OverlayDraw& d = draws[i];
        const Material* mat = d.material && !d.material->isDestroyed() && d.material->shader()
                                  ? d.material.get() : Material::DefaultUI().get();
        uint32_t count = d.indexCount;
        size_t j = i + 1;
        // Neighbours with the same material, texture and clip go in one call.
        while (j < draws.size() && draws[j].material == d.material && draws[j].texture == d.texture &&
               draws[j].clip == d.clip && draws[j].firstIndex == d.firstIndex + count) {
            count += draws[j].indexCount;
            ++stats_.batchedDraws;
            ++j;
        }
        if (d.clip) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(d.clip->x, d.clip->y, std::max(d.clip->width, 0), std::max(d.clip->height, 0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        if (mat->shader()) drawIndexed(*mat, d.texture, d.firstIndex, count, vp, w, h);
        i = j;
    }
    glDisable(GL_SCISSOR_TEST);
    overlay_.Clear();
}

void Renderer::renderFrame() {
    stats_ = {};
    if (!available_) {
        // Sources still run so their owners see the frame; nothing is drawn.
        overlay_.runSources();
        overlay_.Clear();
        return;
    }
    pollWindow();
    std::vector<Camera*> cams;
    for (Camera* c : cameras_)
        if (c->gameObject() && c->isActiveAndEnabled()) cams.push_back(c);
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    // A first camera that paints the whole screen makes the black clear a
    // wasted pass over it (and, on a threaded rasterizer, one more wait).
    if (cams.empty() || !paintsWholeScreen(*cams.front())) Clear(nullptr, Color::black());
    for (Camera* c : cams) renderCamera(*c);
    drawOverlay();
    if (gl_->context->hasWindow()) {
        int dw = 0, dh = 0;
        gl_->context->drawableSize(dw, dh);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_->screen->gpu().framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glViewport(0, 0, dw, dh);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Letterbox the virtual screen into the window, keeping its aspect.
        const double s = std::min(double(dw) / screenW_, double(dh) / screenH_);
        const int bw = int(screenW_ * s), bh = int(screenH_ * s);
        const int bx = (dw - bw) / 2, by = (dh - bh) / 2;
        glBlitFramebuffer(0, 0, screenW_, screenH_, bx, by, bx + bw, by + bh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        gl_->context->swap();
    }
    fenceFrame();
    RenderTexture::CollectTemporaries();
    if (GLenum err = glGetError(); err != GL_NO_ERROR && !gl_->reportedError) {
        gl_->reportedError = true;
        Log::warning("GL reported error " + std::to_string(err) + " during a frame");
    }
}

void Renderer::fenceFrame() {
    // A swap chain's bound, kept without one too: the frame is flushed
    // behind a fence and the frame two before it must be done, so commands
    // and their memory never pile up and a read-back waits for one frame at
    // most.
    gl_->inFlight.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    glFlush();
    while (gl_->inFlight.size() > kFramesInFlight) {
        GLsync oldest = gl_->inFlight.front();
        gl_->inFlight.pop_front();
        glClientWaitSync(oldest, 0, GL_TIMEOUT_IGNORED);
        glDeleteSync(oldest);
    }
}

void Renderer::finish() {
    if (available_) glFinish();
}

void Renderer::pollWindow() {
    if (!gl_->context || !gl_->context->hasWindow()) return;
    if (!gl_->context->poll(screenW_, screenH_, windowSink_)) closeRequested_ = true;
}

void Renderer::Blit(const TextureRef& src, RenderTexture* dst, const Material* material, int pass) {
    if (!available_) return;
    const Material* mat = material && !material->isDestroyed() && material->shader() ? material
                                                                                      : gl_->blitMaterial.get();
    if (!mat || !mat->shader()) return;
    // Reading and writing one texture in a draw is undefined: copy the source first.
    RenderTexturePtr copy;
    TextureRef source = src;
    RenderTexture* dstTarget = dst ? dst : gl_->screen.get();
    if (src.renderTexture && src.renderTexture.get() == dstTarget) {
        copy = RenderTexture::GetTemporary(dstTarget->width(), dstTarget->height(), 0, dstTarget->format());
        Blit(src, copy.get());
        source = TextureRef(copy);
    }
    int w = 0, h = 0;
    bindTarget(dst, w, h);
    if (w == 0) return;
    const uint32_t white = 0xffffffffu;
    const std::vector<Vertex> quad = {{{-1, -1, 0}, white, {0, 0}},
                                      {{1, -1, 0}, white, {1, 0}},
                                      {{1, 1, 0}, white, {1, 1}},
                                      {{-1, 1, 0}, white, {0, 1}}};
    const std::vector<uint32_t> idx = {0, 1, 2, 0, 2, 3};
    uploadGeometry(quad, idx);
    const int passes = mat->shader()->passCount();
    if (pass >= passes) {
        Log::error("Blit: shader '" + mat->shader()->name() + "' has no pass " + std::to_string(pass));
    } else {
        for (int p = pass < 0 ? 0 : pass; p < (pass < 0 ? passes : pass + 1); ++p) {
            applyProgram(*mat, source, p, kIdentity, w, h);
            if (!programOk_) continue;
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
            ++stats_.drawCalls;
        }
    }
    if (copy) RenderTexture::ReleaseTemporary(copy);
}

void Renderer::Clear(RenderTexture* dst, Color color) {
    if (!available_) return;
    int w = 0, h = 0;
    bindTarget(dst, w, h);
    if (w == 0) return;
    glClearColor(color.r, color.g, color.b, color.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

std::vector<uint8_t> Renderer::ReadPixels(RenderTexture* src, PixelFormat format) const {
    if (!available_) return {};
    RenderTexture* target = src ? src : gl_->screen.get();
    if (!target || !target->IsCreated()) return {};
    const int w = target->width(), h = target->height();
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, target->gpu().framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL rows run bottom-up, as ours do.
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (format == PixelFormat::RGBA32) return rgba;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (size_t i = 0, n = size_t(w) * h; i < n; ++i) std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);
    return rgb;
}

Image Renderer::ReadImage(RenderTexture* src) const {
    Image img;
    auto bytes = ReadPixels(src, PixelFormat::RGBA32);
    if (bytes.empty()) return img;
    RenderTexture* target = src ? src : gl_->screen.get();
    img.width = target->width();
    img.height = target->height();
    img.pixels.resize(size_t(img.width) * img.height);
    std::memcpy(img.pixels.data(), bytes.data(), bytes.size());
    return img;
}

TexturePtr Renderer::ReadTexture(RenderTexture* src, PixelFormat format) const {
    Image img = ReadImage(src);
    if (img.pixels.empty()) return nullptr;
    if (format == PixelFormat::RGB24)
        for (auto& p : img.pixels) p.a = 255;
    auto tex = std::make_shared<Texture>(img.width, img.height);
    tex->raw() = std::move(img.pixels);
    tex->Apply();
    return tex;
}

std::vector<uint8_t> Renderer::EncodeScreenPng() const {
    const Image img = ReadImage(nullptr);
    if (img.pixels.empty()) return {};
    // The screen is opaque to whoever looks at the file.
    std::vector<Color32> opaque = img.pixels;
    for (auto& p : opaque) p.a = 255;
    return ImageCodec::EncodePng(img.width, img.height, opaque);
}

}  // namespace engine
