// SDL2's functions as the --window backend calls them, from the library
// opened when a window is first asked for (engine/platform/SharedLibrary)
// rather than linked: SDL2 and the X11, Wayland and sound libraries it pulls
// in would otherwise be loaded before main in every headless run, and every
// library loaded after them (the GL driver) would take longer to relocate.
#pragma once

#include <SDL2/SDL.h>

#include <string>

namespace engine {

struct SdlApi {
    decltype(&::SDL_SetHint) setHint = nullptr;
    decltype(&::SDL_InitSubSystem) initSubSystem = nullptr;
    decltype(&::SDL_QuitSubSystem) quitSubSystem = nullptr;
    decltype(&::SDL_GetError) getError = nullptr;
    decltype(&::SDL_GetDisplayUsableBounds) getDisplayUsableBounds = nullptr;
    decltype(&::SDL_CreateWindow) createWindow = nullptr;
    decltype(&::SDL_DestroyWindow) destroyWindow = nullptr;
    decltype(&::SDL_GetWindowSize) getWindowSize = nullptr;
    decltype(&::SDL_PollEvent) pollEvent = nullptr;
    decltype(&::SDL_GL_SetAttribute) glSetAttribute = nullptr;
    decltype(&::SDL_GL_CreateContext) glCreateContext = nullptr;
    decltype(&::SDL_GL_DeleteContext) glDeleteContext = nullptr;
    decltype(&::SDL_GL_MakeCurrent) glMakeCurrent = nullptr;
    decltype(&::SDL_GL_SetSwapInterval) glSetSwapInterval = nullptr;
    decltype(&::SDL_GL_SwapWindow) glSwapWindow = nullptr;
    decltype(&::SDL_GL_GetDrawableSize) glGetDrawableSize = nullptr;

    // The library, opened once per process; null when it cannot be had,
    // with the reason in error (the same reason on every call).
    static const SdlApi* get(std::string* error = nullptr);
};

}  // namespace engine
