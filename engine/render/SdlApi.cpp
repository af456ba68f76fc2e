/*
 * Fills a table of SDL2 function pointers from a library opened at run time: get() hands the
 * library name and bindFunctions to SharedLibrary::openOnce, which yields the table or null.
 */
#include "engine/render/SdlApi.h"

#include "engine/platform/SharedLibrary.h"

namespace engine {

namespace {

// Each string must name the same function as its field's declared type, since the compiler cannot
// check one against the other.
void bindFunctions(SharedLibrary& lib, SdlApi& a) {
    lib.bind(a.setHint, "SDL_SetHint");
    lib.bind(a.initSubSystem, "SDL_InitSubSystem");
    lib.bind(a.quitSubSystem, "SDL_QuitSubSystem");
    lib.bind(a.getError, "SDL_GetError");
    lib.bind(a.getDisplayUsableBounds, "SDL_GetDisplayUsableBounds");
    lib.bind(a.createWindow, "SDL_CreateWindow");
    lib.bind(a.destroyWindow, "SDL_DestroyWindow");
    lib.bind(a.getWindowSize, "SDL_GetWindowSize");
    lib.bind(a.pollEvent, "SDL_PollEvent");
    lib.bind(a.glSetAttribute, "SDL_GL_SetAttribute");
    lib.bind(a.glCreateContext, "SDL_GL_CreateContext");
    lib.bind(a.glDeleteContext, "SDL_GL_DeleteContext");
    lib.bind(a.glMakeCurrent, "SDL_GL_MakeCurrent");
    lib.bind(a.glSetSwapInterval, "SDL_GL_SetSwapInterval");
    lib.bind(a.glSwapWindow, "SDL_GL_SwapWindow");
    lib.bind(a.glGetDrawableSize, "SDL_GL_GetDrawableSize");
}

}  // namespace

const SdlApi* SdlApi::get(std::string* error) {
    return SharedLibrary::openOnce<SdlApi>(NH_SDL2_SONAME, bindFunctions, error);
}

}  // namespace engine
