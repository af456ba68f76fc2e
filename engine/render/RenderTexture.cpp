/*
 * Manages the life of off-screen targets, while Renderer makes and frees the GL objects behind
 * them. Each instance enters itself in a set of live targets so that all can lose their contents
 * together. Temporaries sit in a pool that shares ownership of them: GetTemporary marks one as
 * taken, ReleaseTemporary gives it back, and CollectTemporaries, run once a frame, drops those
 * idle too long.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <unordered_set>

#include "engine/render/Renderer.h"

namespace engine {

namespace {

// Plain pointers that own nothing: the constructor adds them and the destructor must remove them,
// or LoseAllContents would touch a dead object.
std::unordered_set<RenderTexture*>& liveTargets() {
    static std::unordered_set<RenderTexture*> s;
    return s;
}

struct PooledTarget {
    RenderTexturePtr rt;
    bool inUse = false;
    int idleFrames = 0;
};
std::vector<PooledTarget>& pool() {
    static std::vector<PooledTarget> p;
    return p;
}
// Frames a released temporary is kept for reuse before it is freed.
constexpr int kTemporaryKeepFrames = 15;

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), depth_(depthBits), format_(format) {
    liveTargets().insert(this);
}

RenderTexture::~RenderTexture() {
    Release();
    liveTargets().erase(this);
}

bool RenderTexture::Create() {
    if (isDestroyed()) return false;
    return Renderer::instance().ensureTarget(*this);
}

void RenderTexture::Release() {
    // Nothing to free, so the renderer is not called; this makes repeated calls harmless.
    if (gpu_.texture == 0 && gpu_.framebuffer == 0) return;
    Renderer::instance().releaseTarget(*this);
}

void RenderTexture::Clear(Color color) {
    if (isDestroyed()) return;
    Renderer::instance().Clear(this, color);
}

void RenderTexture::LoseContents() {
    // A target that was not made cannot lose anything, so it does not report lost contents.
    // ensureTarget resets the flag when it makes the object again.
    if (!IsCreated()) return;
    Release();
    lost_ = true;
}

void RenderTexture::LoseAllContents() {
    for (RenderTexture* rt : liveTargets()) rt->LoseContents();
}

RenderTexturePtr RenderTexture::GetTemporary(int width, int height, int depthBits, RenderTextureFormat format) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    for (auto& p : pool())
        if (!p.inUse && p.rt->width() == width && p.rt->height() == height && p.rt->depth() == depthBits &&
            p.rt->format() == format && !p.rt->isDestroyed()) {
            // Handed out as it was left, without a clear, so it may still show its former image.
            p.inUse = true;
            p.idleFrames = 0;
            return p.rt;
        }
    // Only the CPU object is made here; the GL texture follows at first use.
    auto rt = std::make_shared<RenderTexture>(width, height, depthBits, format);
    rt->setName("TempBuffer " + std::to_string(width) + "x" + std::to_string(height));
    pool().push_back({rt, true, 0});
    return rt;
}

void RenderTexture::ReleaseTemporary(const RenderTexturePtr& rt) {
    for (auto& p : pool())
        if (p.rt == rt) {
            p.inUse = false;
            p.idleFrames = 0;
        }
}

void RenderTexture::CollectTemporaries() {
    auto& p = pool();
    for (auto& t : p)
        if (!t.inUse) ++t.idleFrames;
    // Counting comes before this test, so a temporary goes on the 16th collection after its
    // release: 15 idle frames are still kept.
    std::erase_if(p, [](PooledTarget& t) {
        if (t.rt->isDestroyed()) return true;
        if (t.inUse || t.idleFrames <= kTemporaryKeepFrames) return false;
        t.rt->Destroy();
        return true;
    });
}

size_t RenderTexture::FreeUnusedTemporaries() {
    auto& p = pool();
    const size_t before = p.size();
    std::erase_if(p, [](PooledTarget& t) {
        if (t.rt->isDestroyed()) return true;
        if (t.inUse) return false;
        t.rt->Destroy();
        return true;
    });
    return before - p.size();
}

size_t RenderTexture::temporaryCount() { return pool().size(); }

}  // namespace engine
