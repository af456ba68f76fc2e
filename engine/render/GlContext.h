// The GL ES 3.0 context: EGL on Mesa's surfaceless platform (no display,
// no window) or an SDL2 window with its own ES context. Makes the context
// current on the calling thread and keeps it for the process. Knows nothing
// of what is drawn.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

struct WindowPointerEvent;

class GlContext {
public:
    virtual ~GlContext() = default;
    // Headless context; none with the reason when EGL or GL ES 3 is missing.
    static std::unique_ptr<GlContext> CreateHeadless(std::string& error);
    // A window of the given size (scaled down to fit the display).
    static std::unique_ptr<GlContext> CreateWindow(const std::string& title, int width, int height, std::string& error);

    // A headless context may be made on another thread: that thread
    // releases it and the drawing thread makes it current.
    virtual void release() {}
    virtual bool makeCurrent() { return true; }

    virtual bool hasWindow() const { return false; }
    // Window drawable size in pixels (0 for headless).
    virtual void drawableSize(int& w, int& h) const { w = h = 0; }
    virtual void swap() {}
    // Pending window events mapped to pixels of a virtual screen of the given
    // size; returns false once the window asked to close.
    virtual bool poll(int, int, const std::function<void(const WindowPointerEvent&)>&) { return true; }
};

}  // namespace engine
