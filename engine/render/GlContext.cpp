/*
 * Obtains an OpenGL ES 3 context either without a window, through EGL's surfaceless platform, or
 * inside an SDL window. Both factories follow one path: construct the object, run its init, then
 * check the version the driver reports. A failure at any step fills in the error text and returns
 * null, and the destructor releases what had been set up by then. The window variant also presents
 * frames and turns SDL input into pointer events in virtual-screen pixels.
 */
#include "engine/render/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>

#include "engine/render/Renderer.h"
#include "engine/render/SdlApi.h"

namespace engine {

namespace {

// It has no surface to draw on, so rendering has to go into framebuffer objects.
class EglSurfacelessContext : public GlContext {
public:
    ~EglSurfacelessContext() override {
        if (display_ != EGL_NO_DISPLAY) {
            // EGL puts off destroying a context that is still current, so it is unbound first. The
            // display goes last because the other calls need it.
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
            eglTerminate(display_);
        }
    }

    bool init(std::string& error) {
        // Asking with no display returns the client extensions, which are needed before a display
        // can be chosen. The result is null where EGL cannot answer that, hence the test before
        // strstr.
        const char* exts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (!exts || !std::strstr(exts, "EGL_MESA_platform_surfaceless")) {
            error =
                "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless); install Mesa's EGL (libegl-mesa0)";
            return false;
        }
        // Extension functions need not be exported by the library, so this one is looked up by
        // name.
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            error = "EGL lacks eglGetPlatformDisplayEXT";
            return false;
        }
        display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor)) {
            error = "EGL surfaceless display could not be initialised";
            // Cleared so that the destructor does not terminate a display that was never
            // initialised.
            display_ = EGL_NO_DISPLAY;
            return false;
        }
        // The bound API decides which kind of context eglCreateContext makes, so this comes before
        // it.
        if (!eglBindAPI(EGL_OPENGL_ES_API)) {
            error = "EGL cannot bind the GL ES API";
            return false;
        }
        const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE,
                                        EGL_OPENGL_ES3_BIT,
                                        EGL_RED_SIZE,
                                        8,
                                        EGL_GREEN_SIZE,
                                        8,
                                        EGL_BLUE_SIZE,
                                        8,
                                        EGL_ALPHA_SIZE,
                                        8,
                                        EGL_SURFACE_TYPE,
                                        EGL_PBUFFER_BIT,
                                        EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // eglChooseConfig also reports success when nothing matched, so the count has to be tested
        // as well.
        if (!eglChooseConfig(display_, configAttribs, &config, 1, &count) || count == 0) {
            // The second try drops the 8-bit channel sizes and asks only for something that can
            // render ES 3.
            const EGLint any[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
            if (!eglChooseConfig(display_, any, &config, 1, &count) || count == 0) {
                error = "EGL offers no GL ES 3 configuration";
                return false;
            }
        }
        const EGLint ctxAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, ctxAttribs);
        if (context_ == EGL_NO_CONTEXT) {
            error = "EGL could not create a GL ES 3.0 context";
            return false;
        }
        // The context becomes current on the calling thread, which the version check after init
        // depends on.
        if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
            error = "EGL could not make the surfaceless context current";
            return false;
        }
        return true;
    }

    // A context can be current on only one thread at a time, so the thread holding it must release
    // it before another calls makeCurrent().
    void release() override { eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }
    bool makeCurrent() override { return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_); }

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
};

class SdlWindowContext : public GlContext {
public:
    // The function table is borrowed and must outlive this object, whose destructor still calls
    // through it.
    explicit SdlWindowContext(const SdlApi& sdl) : sdl_(&sdl) {}
    ~SdlWindowContext() override {
        // Torn down in reverse order of creation: the context belongs to the window, and the
        // window to the video subsystem. The tests cover an init that stopped early.
        if (context_) sdl_->glDeleteContext(context_);
        if (window_) sdl_->destroyWindow(window_);
        sdl_->quitSubSystem(SDL_INIT_VIDEO);
    }

    bool init(const std::string& title, int width, int height, std::string& error) {
        // Both hints stop SDL from synthesising mouse events from touches and touches from the
        // mouse; otherwise poll() would report one press twice.
        sdl_->setHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        sdl_->setHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        if (sdl_->initSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("no window could be opened: ") + sdl_->getError();
            return false;
        }
        // SDL reads these attributes when the window and context are created, so they have to be
        // set before both.
        sdl_->glSetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        sdl_->glSetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        sdl_->glSetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        sdl_->glSetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // Fit the virtual screen into the display, keeping its aspect.
        int w = width, h = height;
        SDL_Rect usable;
        if (sdl_->getDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            // The window takes at most 90% of the usable area and is never enlarged. A 1000x1800
            // screen on a usable 2000x1000 gets factor 0.5, so 500x900. If the bounds cannot be
            // read, the requested size stands.
            const double s = std::min({1.0, 0.9 * usable.w / w, 0.9 * usable.h / h});
            w = std::max(1, int(w * s));
            h = std::max(1, int(h * s));
        }
        // With high DPI allowed, the drawable can have more pixels than the window has points.
        // That is why drawableSize() and poll() ask for different sizes.
        window_ = sdl_->createWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            error = std::string("no window could be opened: ") + sdl_->getError();
            return false;
        }
        context_ = sdl_->glCreateContext(window_);
        if (!context_) {
            error = std::string("the window has no GL ES 3 context: ") + sdl_->getError();
            return false;
        }
        sdl_->glMakeCurrent(window_, context_);
        // Interval 0 makes swap() return without waiting for the display's refresh.
        sdl_->glSetSwapInterval(0);
        return true;
    }

    bool hasWindow() const override { return true; }
    void drawableSize(int& w, int& h) const override { sdl_->glGetDrawableSize(window_, &w, &h); }
    void swap() override { sdl_->glSwapWindow(window_); }

    // Drains the whole queue on each call. The result turns false once a quit event is seen, but
    // events queued behind it are still delivered.
    bool poll(int screenW, int screenH, const std::function<void(const WindowPointerEvent&)>& sink) override {
        int winW = 1, winH = 1;
        sdl_->getWindowSize(window_, &winW, &winH);
        // Window points to virtual-screen pixels, y flipped to bottom-up.
        auto toScreen = [&](float wx, float wy, float& x, float& y) {
            // For a 500x900 window and a 1000x1800 screen, point (100, 90) becomes x 200 and y
            // 1800 - 180 = 1620. The max guards against a window size of 0.
            x = wx * screenW / std::max(winW, 1);
            y = screenH - wy * screenH / std::max(winH, 1);
        };
        bool open = true;
        SDL_Event e;
        while (sdl_->pollEvent(&e)) {
            WindowPointerEvent ev{};
            bool have = true;
            switch (e.type) {
                case SDL_QUIT:
                    open = false;
                    have = false;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? WindowPointerEvent::Kind::MouseDown
                                                            : WindowPointerEvent::Kind::MouseUp;
                    // Left is 0, right is 1, and the middle or any further button is 2.
                    ev.button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
                    toScreen(float(e.button.x), float(e.button.y), ev.x, ev.y);
                    break;
                case SDL_MOUSEMOTION:
                    ev.kind = WindowPointerEvent::Kind::MouseMove;
                    toScreen(float(e.motion.x), float(e.motion.y), ev.x, ev.y);
                    break;
                case SDL_MOUSEWHEEL:
                    ev.kind = WindowPointerEvent::Kind::Wheel;
                    // preciseY keeps fractional scrolling. No position is filled in, so x and y
                    // stay 0.
                    ev.wheel = e.wheel.preciseY;
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP:
                    ev.kind = e.type == SDL_FINGERDOWN ? WindowPointerEvent::Kind::TouchBegan
                              : e.type == SDL_FINGERUP ? WindowPointerEvent::Kind::TouchEnded
                                                       : WindowPointerEvent::Kind::TouchMoved;
                    // The button field carries the finger's identity for touches. Finger ids are
                    // 64 bits wide; keeping the low 31 gives an int that is not negative.
                    ev.button = int(e.tfinger.fingerId & 0x7fffffff);
                    // Finger positions are normalised to the window.
                    ev.x = e.tfinger.x * screenW;
                    // The window size is not needed here: a finger at 0.25 from the top of an
                    // 1800-pixel screen gives 1350.
                    ev.y = screenH - e.tfinger.y * screenH;
                    break;
                default:
                    have = false;
                    break;
            }
            // Without a sink the events are still taken off the queue; calling an empty
            // std::function would throw.
            if (have && sink) sink(ev);
        }
        return open;
    }

private:
    const SdlApi* sdl_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

bool hasGlEs3() {
    // The string describes the context current on this thread and is null without one, so this is
    // called only after a successful init.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version && std::strstr(version, "OpenGL ES 3");
}

}  // namespace

std::unique_ptr<GlContext> GlContext::CreateHeadless(std::string& error) {
    // Held by unique_ptr from the start, so each early return below also destroys the half-built
    // context.
    auto ctx = std::make_unique<EglSurfacelessContext>();
    if (!ctx->init(error)) return nullptr;
    if (!hasGlEs3()) {
        error = "the EGL context is not GL ES 3";
        return nullptr;
    }
    return ctx;
}

std::unique_ptr<GlContext> GlContext::CreateWindow(const std::string& title, int width, int height,
                                                   std::string& error) {
    // Collects the loader's own reason separately, so it can be appended to the message the caller
    // sees.
    std::string why;
    const SdlApi* sdl = SdlApi::get(&why);
    if (!sdl) {
        error = "no window could be opened: " + why;
        return nullptr;
    }
    auto ctx = std::make_unique<SdlWindowContext>(*sdl);
    if (!ctx->init(title, width, height, error)) return nullptr;
    if (!hasGlEs3()) {
        error = "the window's context is not GL ES 3";
        return nullptr;
    }
    return ctx;
}

}  // namespace engine
