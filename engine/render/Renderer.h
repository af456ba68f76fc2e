// The renderer: GL ES 3.0 through EGL, drawing into an off-screen screen
// target the size of the virtual screen. Headless (EGL on Mesa's
// surfaceless platform) by default, or presenting every frame into an SDL2
// window. Where no GL context can be had it says so once and draws on the
// null device, where every draw is a no-op, so the player still runs.
//
// A frame (render phase, between LateUpdate and OnPostRender): every enabled
// camera by depth into its target (through its post-render effects), then
// the overlay draw list over the screen, then the window present. Draws
// within a camera are ordered by render queue, then back to front by depth,
// ties by creation order, and consecutive draws sharing material and
// texture are merged into one. The renderer keeps that order; every call
// into the graphics API goes through its RenderDevice.
//
// One renderer per process (one GL context); it is not thread-safe and runs
// on the main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/ImageCodec.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderTexture.h"

namespace engine {

class Camera;
class Engine;
class RendererComponent;

enum class RenderBackend { Headless, Window };

struct RendererOptions {
    RenderBackend backend = RenderBackend::Headless;
    int width = 1080;
    int height = 1920;
    std::string windowTitle = "norhaven";
    // Where linked programs are kept between runs (ProgramBinaryCache); "" = not kept.
    std::string programCache{};
};

// Pointer input read from the window, in screen pixels (origin bottom-left).
struct WindowPointerEvent {
    enum class Kind { MouseDown, MouseUp, MouseMove, Wheel, TouchBegan, TouchMoved, TouchEnded } kind;
    int button = 0;  // mouse button (0 left) or finger id
    float x = 0, y = 0;
    float wheel = 0;  // wheel steps, positive away from the user
};

enum class PixelFormat { RGB24, RGBA32 };

class Renderer {
public:
    static Renderer& instance();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Opens the GL context (once) and sizes the screen target. A window
    // request falls back to headless when no display can be opened. False
    // when no GL can be had at all; the reason is in lastError().
    bool open(const RendererOptions& options = {});
    // Starts making the headless context on a thread of its own, so that
    // the rest of start-up runs meanwhile; open() takes it over. Does
    // nothing for a window, whose context belongs to the main thread.
    void prepare(const RendererOptions& options = {});
    // open() at the first call that needs the device, the context being made
    // meanwhile (a window opens now).
    void openWhenNeeded(const RendererOptions& options);
    // Waits until a context being made on its thread is ready: a process
    // must not end while that thread is still inside EGL.
    void settle();
    bool available() const { return device().draws(); }
    bool hasWindow() const;
    const std::string& lastError() const { return error_; }
    const std::string& glRenderer() const { return glRendererName_; }
    // Resizes the screen target (the virtual screen).
    void setScreenSize(int width, int height);
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }

    // Installs the render phase into the engine's frame loop.
    void attach(Engine& engine);
    // One frame: cameras, overlay, present. Safe to call without GL.
    void renderFrame();
    // Renders one camera into its target (or the screen) now.
    void renderCamera(Camera& camera);
    bool paintsWholeScreen(Camera& camera) const;

    OverlayDrawList& overlay() { return overlay_; }

    // Window pointer events go to the sink (Input sets it); they are read
    // at the start of each frame. A close request of the window sets
    // windowCloseRequested.
    void setWindowEventSink(std::function<void(const WindowPointerEvent&)> sink) { windowSink_ = std::move(sink); }
    void pollWindow();
    bool windowCloseRequested() const { return closeRequested_; }

    // Blit: draws src over the whole of dst (none: the screen) through the
    // material pass (pass -1: every pass in order; no material: plain copy,
    // scaled with bilinear filtering). src none: a full-screen pass with no
    // source, the material's own _MainTex (or white) is sampled.
    void Blit(const TextureRef& src, RenderTexture* dst, const Material* material = nullptr, int pass = -1);
    // Clears a target (none: the screen).
    void Clear(RenderTexture* dst, Color color);

    // Pixels of a target (none: the screen), rows bottom-up. Empty without GL.
    std::vector<uint8_t> ReadPixels(RenderTexture* src, PixelFormat format) const;
    Image ReadImage(RenderTexture* src) const;
    // The pixels as a new readable texture; RGB24 makes it opaque. None without GL.
    TexturePtr ReadTexture(RenderTexture* src, PixelFormat format) const;
    // The screen as PNG bytes.
    std::vector<uint8_t> EncodeScreenPng() const;

    // Waits until the GPU has finished every draw so far (benchmarks).
    void finish();

    // Stats of the last frame.
    struct Stats {
        int drawCalls = 0;
        int batchedDraws = 0;  // renderer draws merged into those calls
        int cameras = 0;
    };
    const Stats& stats() const { return stats_; }

    // Registries of the scene's drawers (creation order kept).
    void addCamera(Camera* c);
    void removeCamera(Camera* c);
    void addDrawer(RendererComponent* r);
    void removeDrawer(RendererComponent* r);
    uint64_t nextSerial() { return ++serial_; }

    // Uploads a texture's pixels if they changed; returns the GL name (0 without GL).
    uint32_t textureName(const TextureRef& t);
    bool ensureTarget(RenderTexture& rt);
    void releaseTarget(RenderTexture& rt);
    const std::vector<Camera*>& cameras() const { return cameras_; }
    // Links a shader variant; false (with the log in the program) on failure.
    bool compile(const Shader& shader, int pass, uint32_t mask, GpuProgram& out);

    // Vertices for one camera's draw, built by the drawers.
    struct DrawItem {
        const Material* material;
        TextureRef texture;
        int queue;
        float depth;
        uint64_t serial;
        RendererComponent* drawer;
    };

private:
    // Frames submitted and not yet known to be done, at most.
    static constexpr size_t kFramesInFlight = 2;
    void fenceFrame();
    Renderer();
    ~Renderer();
    struct Resources;
    void drawIndexed(const Material& mat, const TextureRef& tex, uint32_t firstIndex, uint32_t count,
                     const float* viewProj, int w, int h);
    void bindTarget(RenderTexture* rt, int& w, int& h);
    void drawCameraInto(Camera& camera, RenderTexture* target);
    void drawOverlay();
    void applyProgram(const Material& mat, const TextureRef& mainTex, int pass, const float* viewProj, int targetW,
                      int targetH);

    // The null device until a GL context is opened.
    std::unique_ptr<RenderDevice> device_;
    std::unique_ptr<Resources> res_;
    bool openNow(const RendererOptions& options);
    // The device, once a deferred open is done.
    RenderDevice& device() const;
    std::unique_ptr<RendererOptions> deferred_;
    struct Prepared;
    std::future<std::shared_ptr<Prepared>> prepared_;
    bool opened_ = false;
    bool closeRequested_ = false;
    bool programOk_ = false;
    std::function<void(const WindowPointerEvent&)> windowSink_;
    std::string error_;
    std::string glRendererName_;
    int screenW_ = 0, screenH_ = 0;
    OverlayDrawList overlay_;
    std::vector<Camera*> cameras_;
    std::vector<RendererComponent*> drawers_;
    uint64_t serial_ = 0;
    Stats stats_;
    // Per-frame scratch.
    std::vector<DrawItem> items_;
    std::vector<Vertex> verts_;
    std::vector<uint32_t> indices_;
    struct Batch {
        const Material* material;
        TextureRef texture;
        uint32_t firstIndex, indexCount;
    };
    std::vector<Batch> batches_;
    friend class RenderTexture;
};

}  // namespace engine
