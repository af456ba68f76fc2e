/*
 * Turns the registered cameras, drawers and overlay sources into one image per frame and hands the
 * graphics work to a RenderDevice. A null device stands in until a GL context opens, either at
 * once or at the first call of device(), which nearly all methods here go through. renderFrame()
 * drives the rest: renderCamera() gathers, sorts and merges drawers, runs effects through
 * temporaries, then drawOverlay() draws on top and the screen target is presented. Camera, overlay
 * and blit draws meet in applyProgram(), which reports through programOk_, and in bindTarget(),
 * which reports failure as a zero size.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <deque>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/GlContext.h"
#include "engine/render/GlesDevice.h"
#include "engine/render/NullDevice.h"
#include "engine/render/RendererComponent.h"
#include "engine/tasks/MainThread.h"

namespace engine {

namespace {

// compile() stores one of these in a uniform it knows by name and applyProgram() switches on it to
// compute the value, so a new entry needs a case in both.
enum Builtin { kMatrixVP, kTexelSize, kScreenParams, kTime };

const int kMainTexId = Shader::PropertyToID("_MainTex");
const int kColorId = Shader::PropertyToID("_Color");

// Blit() draws a quad that is already in clip space, so its view-projection must change nothing.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

// The screen stays null until a context has been opened and setScreenSize() has run, which is why
// readers and bindTarget() test it.
struct Renderer::Resources {
    RenderTexturePtr screen;
    MaterialPtr blitMaterial;
    TexturePtr white;
    // Fences of the frames the device may still be working on, oldest first.
    std::deque<RenderDevice::Fence> inFlight;
};

// What the worker thread of prepare() hands to openNow(): a context, or the reason there is none.
struct Renderer::Prepared {
    std::unique_ptr<GlContext> context;
    std::string error;
};

Renderer& Renderer::instance() {
    // Never destroyed: components may unregister from static destructors.
    static Renderer* r = new Renderer();
    return *r;
}

// Starting on the null device keeps device_ non-null from the first moment, so calls made before
// open() need no check.
Renderer::Renderer() : device_(std::make_unique<NullDevice>()), res_(std::make_unique<Resources>()) {}
// Defined here because the unique_ptr to Resources needs the complete type to delete it.
Renderer::~Renderer() = default;

// The first call decides for good: opened_ is set before the attempt, so after a failure a later
// call doesn't try again. It only applies the size and reports whether drawing works.
bool Renderer::open(const RendererOptions& options) {
    if (opened_) {
        setScreenSize(options.width, options.height);
        return available();
    }
    opened_ = true;
    return openNow(options);
}

void Renderer::openWhenNeeded(const RendererOptions& options) {
    if (opened_) return;
    if (options.backend != RenderBackend::Headless) {
        open(options);
        return;
    }
    // This has to come before opened_ is set, since prepare() does nothing on an opened renderer.
    prepare(options);
    opened_ = true;
    deferred_ = std::make_unique<RendererOptions>(options);
    // The size is recorded now so that screenWidth() and attach() give the right values while the
    // context is still pending.
    screenW_ = std::clamp(options.width, 1, 16384);
    screenH_ = std::clamp(options.height, 1, 16384);
}

// wait() leaves the result in the future, so openNow() can still take it afterwards. Without a
// prepared context, or once it has been taken, valid() is false and this returns at once. The
// renderer is never destroyed, so no destructor does this waiting.
void Renderer::settle() {
    if (prepared_.valid()) prepared_.wait();
}

// Any use of the device completes a deferred open, even a query such as available() or
// hasWindow(). That is why this const method has to cast the constness away.
RenderDevice& Renderer::device() const {
    if (deferred_) {
        auto* self = const_cast<Renderer*>(this);
        // The options are copied and deferred_ is cleared before openNow(), because openNow()
        // calls device() itself and would otherwise recurse without end.
        const RendererOptions options = *self->deferred_;
        self->deferred_.reset();
        self->openNow(options);
    }
    return *device_;
}

// Tries a window if asked for, then the context from prepare(), then a new headless one on this
// thread. When all fail, the null device stays in place and error_ holds the reason.
bool Renderer::openNow(const RendererOptions& options) {
    std::string why;
    std::unique_ptr<GlContext> context;
    if (options.backend == RenderBackend::Window) {
        context = GlContext::CreateWindow(options.windowTitle, options.width, options.height, why);
        if (!context) Log::warning("No window (" + why + "); drawing off screen instead");
    }
    bool triedHeadless = false;
    if (!context && prepared_.valid()) {
        // get() blocks until the worker is done and empties the future, so the context is taken
        // over once. If the worker found no context, triedHeadless stops a second attempt that
        // would repeat the failure; if only makeCurrent() failed here, the context is dropped and
        // a new one is made below.
        std::shared_ptr<Prepared> made = prepared_.get();
        context = std::move(made->context);
        why = made->error;
        triedHeadless = !context;
        // Made current on this thread, or made again here.
        if (context && !context->makeCurrent()) context.reset();
    }
    if (!context && !triedHeadless) context = GlContext::CreateHeadless(why);
    if (!context) {
        error_ = why;
        Log::error("Rendering is off: no GL ES 3.0 context could be made (" + why +
                   "); the player runs without drawing");
        return false;
    }
    auto gles = std::make_unique<GlesDevice>(std::move(context), options.programCache);
    glRendererName_ = gles->name();
    device_ = std::move(gles);
    Log::info("Renderer: " + glRendererName_ + (device().hasWindow() ? " (window)" : " (headless)"));

    // GL names are freed on the main thread (the context's); a texture or
    // shader released elsewhere hands its names over.
    Texture::releaseGpu = [](Texture::GpuState& s) {
        // The id is copied and the state zeroed first, so the texture no longer refers to a name
        // about to be freed. The posted task captures only the number, as the texture itself may
        // be gone when it runs.
        const uint32_t id = s.id;
        s = {};
        if (!id) return;
        if (MainThread::isCurrent()) instance().device().deleteTexture(id);
        else MainThread::post([id] { instance().device().deleteTexture(id); });
    };
    Shader::releasePrograms = [](Shader& sh) {
        // The names are gathered into a list of their own because the shader may not outlive a
        // posted task. Clearing the map drops the variants, so none is used with a deleted
        // program.
        std::vector<uint32_t> ids;
        for (auto& [key, p] : sh.programs())
            if (p.id) ids.push_back(p.id);
        sh.programs().clear();
        if (ids.empty()) return;
        auto free = [ids] {
            for (uint32_t id : ids) instance().device().deleteProgram(id);
        };
        if (MainThread::isCurrent()) free();
        else MainThread::post(free);
    };
    res_->white = Texture::whiteTexture();
    res_->blitMaterial = std::make_shared<Material>(Shader::Find("Hidden/BlitCopy"));
    // Comes after the new device is installed, because setScreenSize() creates the target only
    // when available() is true.
    setScreenSize(options.width, options.height);
    return true;
}

// Does nothing once opened, while a context is already pending, or for a window, so repeated calls
// start one thread at most.
void Renderer::prepare(const RendererOptions& options) {
    if (opened_ || prepared_.valid() || options.backend != RenderBackend::Headless) return;
    prepared_ = std::async(std::launch::async, [] {
        auto made = std::make_shared<Prepared>();
        made->context = GlContext::CreateHeadless(made->error);
        // An EGL context can be current on one thread at a time, so the worker has to let go of it
        // before openNow() makes it current on the main thread.
        if (made->context) made->context->release();
        return made;
    });
}

bool Renderer::hasWindow() const { return device().hasWindow(); }

void Renderer::setScreenSize(int width, int height) {
    width = std::clamp(width, 1, 16384);
    height = std::clamp(height, 1, 16384);
    // The test for an existing screen matters after a deferred open: the size was already recorded
    // then, and without the test the equal size would return here with no target made.
    if (width == screenW_ && height == screenH_ && res_->screen) return;
    screenW_ = width;
    screenH_ = height;
    // The size is kept even without GL, so the getters still answer with the requested screen.
    if (!available()) return;
    if (res_->screen) res_->screen->Destroy();
    res_->screen = std::make_shared<RenderTexture>(width, height);
    res_->screen->setName("Screen");
    ensureTarget(*res_->screen);
}

void Renderer::attach(Engine& engine) {
    // Zero means no size has been chosen yet; the engine then keeps its own.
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
    // base() of a reverse iterator points one past its element, so the iterator is advanced first.
    // In {A, B, C}, finding C gives a base() of end(), and the next one's base() is C. The erase
    // keeps the order of the others, which drawCameraInto() relies on for ties; an unknown drawer
    // is ignored.
    if (it != drawers_.rend()) drawers_.erase(std::next(it).base());
}

// ---------------------------------------------------------------- device objects

uint32_t Renderer::textureName(const TextureRef& ref) {
    // Resolves a reference to something that can be sampled: a render texture wins over a texture,
    // and white replaces one that is missing, destroyed or too large. The result is 0 without GL.
    if (!available()) return 0;
    if (ref.renderTexture) {
        if (ref.renderTexture->isDestroyed()) return textureName(TextureRef(res_->white));
        // A target may be sampled before anything was drawn into it, so it is created on demand
        // here too.
        ensureTarget(*ref.renderTexture);
        return ref.renderTexture->gpu().texture;
    }
    const Texture* t = ref.texture && !ref.texture->isDestroyed() ? ref.texture.get() : res_->white.get();
    if (t->width() > device().maxTextureSize() || t->height() > device().maxTextureSize()) {
        // Drawn white; said once per texture (its version marks it as reported).
        if (t->gpu().version != t->version()) {
            Log::error("Texture '" + t->name() + "' " + std::to_string(t->width()) + "x" + std::to_string(t->height()) +
                       " is larger than this device draws (" + std::to_string(device().maxTextureSize()) + ")");
            t->gpu().version = t->version();
        }
        t = res_->white.get();
    }
    return device().texture(*t);
}

bool Renderer::ensureTarget(RenderTexture& rt) {
    if (!available() || rt.isDestroyed()) return false;
    auto& g = rt.gpu();
    // A non-zero name means the target already exists, which makes this cheap enough to call
    // before each bind.
    if (g.texture) return true;
    if (rt.width() > device().maxTextureSize() || rt.height() > device().maxTextureSize()) {
        Log::error("Render texture '" + rt.name() + "' " + std::to_string(rt.width()) + "x" +
                   std::to_string(rt.height()) + " is larger than this device draws (" +
                   std::to_string(device().maxTextureSize()) + ")");
        return false;
    }
    if (!device().createTarget(rt)) {
        Log::error("Render texture '" + rt.name() + "' " + std::to_string(rt.width()) + "x" +
                   std::to_string(rt.height()) + " could not be made a draw target");
        return false;
    }
    rt.lost_ = false;
    return true;
}

void Renderer::releaseTarget(RenderTexture& rt) { device().deleteTarget(rt.gpu()); }

// Builds one variant from a header, the shader's common part and the pass's stage source, then
// sorts the linked uniforms into builtins, samplers and plain properties so that applyProgram()
// needs no names while drawing.
bool Renderer::compile(const Shader& shader, int pass, uint32_t mask, GpuProgram& out) {
    out = {};
    if (!available() || pass < 0 || pass >= shader.passCount()) {
        out.failed = true;
        out.log = available() ? "no such pass" : "no GL context";
        return false;
    }
    // GLSL ES wants #version on the first line, so the header goes before the common part and
    // shader sources must not bring their own. Bit i of the mask defines keyword i: a mask of 5
    // defines keywords 0 and 2.
    std::string header = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    for (size_t i = 0; i < shader.keywords().size(); ++i)
        if (mask & (1u << i)) header += "#define " + shader.keywords()[i] + " 1\n";
    const ShaderPass& p = shader.passes()[size_t(pass)];
    std::vector<RenderDevice::ProgramUniform> uniforms;
    const RenderDevice::ProgramError error = device().createProgram(
        header + shader.common() + p.vertex, header + shader.common() + p.fragment, out.id, uniforms, out.log);
    if (error != RenderDevice::ProgramError::None) {
        out.failed = true;
        Log::error("Shader '" + shader.name() + "' pass " + std::to_string(pass) +
                   (error == RenderDevice::ProgramError::Compile ? " does not compile: " : " does not link: ") +
                   out.log);
        return false;
    }
    // Samplers get units 0, 1, 2 and so on in the order the device lists them. applyProgram()
    // takes a unit of 0 or more as the sign of a sampler.
    int unit = 0;
    for (const RenderDevice::ProgramUniform& du : uniforms) {
        const std::string& n = du.name;
        GpuProgram::Uniform u;
        u.location = du.location;
        u.glType = du.type;
        static const std::string texel = "_TexelSize";
        if (n == "nh_MatrixVP") {
            u.builtin = kMatrixVP;
        } else if (n == "_ScreenParams") {
            u.builtin = kScreenParams;
        } else if (n == "_Time") {
            u.builtin = kTime;
        } else if (n.size() > texel.size() && n.compare(n.size() - texel.size(), texel.size(), texel) == 0) {
            // The property id is that of the texture, not of the uniform: "_MainTex_TexelSize" has
            // 18 characters, and without the 10 of the suffix "_MainTex" remains. A uniform named
            // just "_TexelSize" has no texture part and is treated as a plain property.
            u.builtin = kTexelSize;
            u.propertyId = Shader::PropertyToID(n.substr(0, n.size() - texel.size()));
        } else {
            u.propertyId = Shader::PropertyToID(n);
        }
        if (du.sampler) u.unit = unit++;
        out.uniforms.push_back(u);
    }
    return true;
}

// ---------------------------------------------------------------- drawing

void Renderer::bindTarget(RenderTexture* rt, int& w, int& h) {
    // A null target means the screen. Failure is reported as a size of 0 by 0, and callers must
    // return on it, since whatever was bound before is still bound.
    RenderTexture* target = rt ? rt : res_->screen.get();
    if (!target || !ensureTarget(*target)) {
        w = h = 0;
        return;
    }
    device().bindTarget(*target);
    w = target->width();
    h = target->height();
}

// Selects the program variant for the material's keywords and fills in its uniforms. Callers must
// test programOk_ before drawing: on a failed program this returns before binding, and a draw
// would use the previous program.
void Renderer::applyProgram(const Material& mat, const TextureRef& mainTex, int pass, const float* viewProj,
                            int targetW, int targetH) {
    const Shader& shader = *mat.shader();
    GpuProgram& prog = shader.program(pass, mat.keywordMask());
    programOk_ = !prog.failed;
    if (prog.failed) return;
    device().useProgram(prog.id, shader.passes()[size_t(pass)].blend);
    // The texture given for the draw replaces the material's _MainTex; other samplers come from
    // the material, and an unset one is white. The texel size case uses the same lookup, so the
    // size belongs to the texture chosen for that name.
    auto textureOf = [&](int id) -> TextureRef {
        if (id == kMainTexId && mainTex) return mainTex;
        TextureRef t = mat.GetTexture(id);
        return t ? t : TextureRef(res_->white);
    };
    for (const auto& u : prog.uniforms) {
        switch (u.builtin) {
            case kMatrixVP:
                device().setMatrix(u.location, viewProj);
                continue;
            case kScreenParams:
                // This is the size of the bound target, not of the screen. A 1080 by 1920 target
                // gives 1080, 1920, about 1.00093 and about 1.00052.
                device().setUniform(u, {float(targetW), float(targetH), 1.0f + 1.0f / float(std::max(targetW, 1)),
                                        1.0f + 1.0f / float(std::max(targetH, 1))});
                continue;
            case kTime: {
                Engine* e = Engine::currentOrNull();
                const float t = e ? float(e->time().time) : 0.0f;
                // With no engine the time is 0. At 20 seconds the four values are 1, 20, 40 and
                // 60.
                device().setUniform(u, {t / 20.0f, t, t * 2.0f, t * 3.0f});
                continue;
            }
            case kTexelSize: {
                const TextureRef t = textureOf(u.propertyId);
                // A 256 by 128 texture gives 1/256, 1/128, 256 and 128. The lower bound of 1 keeps
                // an empty size from dividing by zero.
                const float w = float(std::max(t.width(), 1)), h = float(std::max(t.height(), 1));
                device().setUniform(u, {1.0f / w, 1.0f / h, w, h});
                continue;
            }
            default:
                break;
        }
        if (u.unit >= 0) {
            device().bindSampler(u.unit, u.location, textureName(textureOf(u.propertyId)));
            continue;
        }
        const Material::Property* p = mat.find(u.propertyId);
        // An unset _Color counts as opaque white, so a shader multiplying by it leaves the image
        // as it is.
        Vector4 v = p ? p->value : (u.propertyId == kColorId ? Vector4{1, 1, 1, 1} : Vector4{});
        device().setUniform(u, v);
    }
    device().endPrograms();
}

void Renderer::drawIndexed(const Material& mat, const TextureRef& tex, uint32_t firstIndex, uint32_t count,
                           const float* viewProj, int w, int h) {
    // Passes run one after another over the whole index range, so in a merged batch all items get
    // pass 0 before any gets pass 1. A pass that failed to build is skipped and the others still
    // draw.
    for (int p = 0; p < mat.shader()->passCount(); ++p) {
        applyProgram(mat, tex, p, viewProj, w, h);
        if (!programOk_) continue;
        device().drawTriangles(firstIndex, count);
        ++stats_.drawCalls;
    }
}

void Renderer::drawCameraInto(Camera& camera, RenderTexture* target) {
    int w = 0, h = 0;
    bindTarget(target, w, h);
    if (w == 0) return;
    // With other clear flags the target keeps what it held, so a later camera can draw over an
    // earlier one.
    if (camera.clearFlags == CameraClearFlags::SolidColor) {
        device().clear(camera.backgroundColor);
    }
    // Draw with the camera's own target size so its projection fits what it draws into.
    float vp[16];
    camera.viewProjection(vp);

    // These member buffers are cleared but keep their memory between cameras. A drawer must not
    // start another camera draw from drawInfo() or appendGeometry(), as that would refill the
    // lists being walked here.
    items_.clear();
    for (RendererComponent* r : drawers_) {
        if (!r->gameObject() || !r->isActiveAndEnabled()) continue;
        // Bit n of the mask shows layer n: a mask of 8 shows layer 3 only. Masking the layer with
        // 31 keeps the shift within 32 bits.
        if (!((camera.cullingMask >> (r->gameObject()->layer() & 31)) & 1u)) continue;
        const Material* m = nullptr;
        TextureRef t;
        if (!r->drawInfo(m, t)) continue;
        // A drawer that returns true from drawInfo() must have set the material, which is
        // dereferenced here.
        items_.push_back({m, std::move(t), m->renderQueue(), r->sortDepth(), r->serial(), r});
    }
    // Drawers are listed in creation order, so a stable sort keeps it for ties.
    std::stable_sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
        // Lower queues draw first, and within a queue the greater depth does. Items with queue and
        // depth (2000, 1), (3000, 9), (2000, 5) come out as (2000, 5), (2000, 1), (3000, 9).
        if (a.queue != b.queue) return a.queue < b.queue;
        return a.depth > b.depth;
    });
    verts_.clear();
    indices_.clear();
    batches_.clear();
    for (const DrawItem& item : items_) {
        // All drawers append to one index buffer, so neighbours are contiguous and merging only
        // has to raise a count. Two items of material A and one of B, 6 indices each, become A
        // from 0 with 12 and B from 12 with 6. A, B, A stays three batches, since joining the
        // outer two would change the draw order. Draws pass no vertex offset, so appended indices
        // must count from the start of verts_.
        const auto start = static_cast<uint32_t>(indices_.size());
        item.drawer->appendGeometry(verts_, indices_);
        const auto count = static_cast<uint32_t>(indices_.size()) - start;
        // A drawer without geometry is left out before the comparison, so it can't split a batch.
        if (count == 0) continue;
        if (!batches_.empty() && batches_.back().material == item.material && batches_.back().texture == item.texture) {
            batches_.back().indexCount += count;
            ++stats_.batchedDraws;
        } else {
            batches_.push_back({item.material, item.texture, start, count});
        }
    }
    if (batches_.empty()) return;
    device().uploadGeometry(verts_, indices_);
    for (const Batch& b : batches_) drawIndexed(*b.material, b.texture, b.firstIndex, b.indexCount, vp, w, h);
}

bool Renderer::paintsWholeScreen(Camera& camera) const {
    // A hook runs after the effects and gives no promise to cover its destination, so the answer
    // is no whenever there is one. A wrong yes would leave the last frame's pixels visible, while
    // a wrong no costs one clear.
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
    if (!available()) return;
    ++stats_.cameras;
    // Holding a reference keeps the target alive and the same for the whole chain, even if an
    // effect assigns another to the camera.
    const RenderTexturePtr target = camera.targetTexture;
    const int w = camera.pixelWidth(), h = camera.pixelHeight();

    // One of the two pointers is set. Components are listed before hooks, so hooks see the
    // finished effect image.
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
    // With two effects the camera draws into T1, the first effect goes from T1 to T2, and the
    // second from T2 to the target. Each source is released right after its use, so this chain
    // holds two temporaries at most. A null destination is the screen.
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
    // Sources fill the list for this frame, so they run before the emptiness test. Each way out
    // clears the list, or its draws would show up again in the next frame.
    overlay_.runSources();
    if (overlay_.empty() || !available()) {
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
    device().uploadGeometry(overlay_.vertices(), overlay_.indices());
    const auto& draws = overlay_.draws();
    for (size_t i = 0; i < draws.size();) {
        const OverlayDraw& d = draws[i];
        const Material* mat = d.material && !d.material->isDestroyed() && d.material->shader()
                                  ? d.material.get()
                                  : Material::DefaultUI().get();
        // Merging also needs the index ranges to touch: a draw at 0 with 6 and one at 6 with 6
        // become a single call of 12, while one at 18 starts a new call.
        uint32_t count = d.indexCount;
        size_t j = i + 1;
        // Neighbours with the same material, texture and clip go in one call.
        while (j < draws.size() && draws[j].material == d.material && draws[j].texture == d.texture &&
               draws[j].clip == d.clip && draws[j].firstIndex == d.firstIndex + count) {
            count += draws[j].indexCount;
            ++stats_.batchedDraws;
            ++j;
        }
        device().setClip(d.clip ? &*d.clip : nullptr);
        if (mat->shader()) drawIndexed(*mat, d.texture, d.firstIndex, count, vp, w, h);
        i = j;
    }
    // The clip is device state and would otherwise cut what is drawn after the overlay.
    device().setClip(nullptr);
    overlay_.Clear();
}

void Renderer::renderFrame() {
    stats_ = {};
    if (!available()) {
        // Sources still run so their owners see the frame; nothing is drawn.
        overlay_.runSources();
        overlay_.Clear();
        return;
    }
    pollWindow();
    std::vector<Camera*> cams;
    // Works on a copy of the registry, so a camera that registers during an effect doesn't disturb
    // the loop and joins in the next frame.
    for (Camera* c : cameras_)
        if (c->gameObject() && c->isActiveAndEnabled()) cams.push_back(c);
    // Lower depth draws first, and the stable sort leaves cameras of equal depth in the order they
    // registered.
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    // A first camera that paints the whole screen makes the black clear a
    // wasted pass over it (and, on a threaded rasterizer, one more wait).
    if (cams.empty() || !paintsWholeScreen(*cams.front())) Clear(nullptr, Color::black());
    for (Camera* c : cams) renderCamera(*c);
    drawOverlay();
    // The screen exists whenever the device draws, because openNow() creates it right after
    // installing the device.
    device().present(*res_->screen);
    fenceFrame();
    RenderTexture::CollectTemporaries();
    device().reportErrors();
}

void Renderer::fenceFrame() {
    // A swap chain's bound, kept without one too: the frame is flushed
    // behind a fence and the frame two before it must be done, so commands
    // and their memory never pile up and a read-back waits for one frame at
    // most.
    res_->inFlight.push_back(device().insertFence());
    // Frames 1 and 2 pass without waiting; frame 3 makes three fences and waits for frame 1.
    while (res_->inFlight.size() > kFramesInFlight) {
        RenderDevice::Fence oldest = res_->inFlight.front();
        res_->inFlight.pop_front();
        device().waitFence(oldest);
    }
}

void Renderer::finish() { device().finish(); }

void Renderer::pollWindow() {
    // A close request stays set once seen; later polls don't take it back.
    if (!device().pollWindow(screenW_, screenH_, windowSink_)) closeRequested_ = true;
}

void Renderer::Blit(const TextureRef& src, RenderTexture* dst, const Material* material, int pass) {
    if (!available()) return;
    const Material* mat =
        material && !material->isDestroyed() && material->shader() ? material : res_->blitMaterial.get();
    if (!mat || !mat->shader()) return;
    // Reading and writing one texture in a draw is undefined: copy the source first.
    RenderTexturePtr copy;
    TextureRef source = src;
    RenderTexture* dstTarget = dst ? dst : res_->screen.get();
    if (src.renderTexture && src.renderTexture.get() == dstTarget) {
        // The inner call can't recurse further, since the copy is a different target from the
        // source.
        copy = RenderTexture::GetTemporary(dstTarget->width(), dstTarget->height(), 0, dstTarget->format());
        Blit(src, copy.get());
        source = TextureRef(copy);
    }
    int w = 0, h = 0;
    bindTarget(dst, w, h);
    if (w == 0) return;
    const uint32_t white = 0xffffffffu;
    // The corners are in clip space and the texture coordinates run from 0 to 1, so the two
    // triangles cover the target whatever its size, and scaling is left to the sampler.
    const std::vector<Vertex> quad = {{{-1, -1, 0}, white, {0, 0}},
                                      {{1, -1, 0}, white, {1, 0}},
                                      {{1, 1, 0}, white, {1, 1}},
                                      {{-1, 1, 0}, white, {0, 1}}};
    const std::vector<uint32_t> idx = {0, 1, 2, 0, 2, 3};
    device().uploadGeometry(quad, idx);
    const int passes = mat->shader()->passCount();
    if (pass >= passes) {
        Log::error("Blit: shader '" + mat->shader()->name() + "' has no pass " + std::to_string(pass));
    } else {
        // With three passes, -1 runs 0, 1 and 2, while 1 runs only pass 1.
        for (int p = pass < 0 ? 0 : pass; p < (pass < 0 ? passes : pass + 1); ++p) {
            applyProgram(*mat, source, p, kIdentity, w, h);
            if (!programOk_) continue;
            device().drawTriangles(0, 6);
            ++stats_.drawCalls;
        }
    }
    if (copy) RenderTexture::ReleaseTemporary(copy);
}

void Renderer::Clear(RenderTexture* dst, Color color) {
    if (!available()) return;
    int w = 0, h = 0;
    bindTarget(dst, w, h);
    if (w == 0) return;
    device().clear(color);
}

std::vector<uint8_t> Renderer::ReadPixels(RenderTexture* src, PixelFormat format) const {
    if (!available()) return {};
    RenderTexture* target = src ? src : res_->screen.get();
    // A target that was never created gives an empty result; reading doesn't create it.
    if (!target || !target->IsCreated()) return {};
    const int w = target->width(), h = target->height();
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    device().readPixels(*target, rgba.data());
    if (format == PixelFormat::RGBA32) return rgba;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    // The device delivers four bytes per pixel, so RGB24 drops every fourth: pixel 2 is copied
    // from bytes 8 to 10 into bytes 6 to 8.
    for (size_t i = 0, n = size_t(w) * h; i < n; ++i) std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);
    return rgb;
}

Image Renderer::ReadImage(RenderTexture* src) const {
    Image img;
    auto bytes = ReadPixels(src, PixelFormat::RGBA32);
    if (bytes.empty()) return img;
    // Non-empty bytes prove that this target exists, so it needs no further test.
    RenderTexture* target = src ? src : res_->screen.get();
    img.width = target->width();
    img.height = target->height();
    img.pixels.resize(size_t(img.width) * img.height);
    // Relies on a pixel of the image being four bytes in RGBA order, which makes both buffers the
    // same size.
    std::memcpy(img.pixels.data(), bytes.data(), bytes.size());
    return img;
}

TexturePtr Renderer::ReadTexture(RenderTexture* src, PixelFormat format) const {
    Image img = ReadImage(src);
    if (img.pixels.empty()) return nullptr;
    // The texture keeps four channels in either format, so leaving out alpha means setting it to
    // opaque.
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
