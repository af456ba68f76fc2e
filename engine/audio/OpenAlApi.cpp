/*
 * Fills a table of OpenAL function pointers from the shared library at run time. get passes
 * bindFunctions to SharedLibrary::openOnce, which yields the table the audio code calls through.
 */
#include "engine/audio/OpenAlApi.h"

#include "engine/platform/SharedLibrary.h"

namespace engine {

namespace {

// Pairs each pointer with its exported name. A function added to the struct must be added here
// too, or its pointer keeps the null it starts with.
void bindFunctions(SharedLibrary& lib, OpenAlApi& a) {
    lib.bind(a.alSourcef, "alSourcef");
    lib.bind(a.alSourcei, "alSourcei");
    lib.bind(a.alSourcefv, "alSourcefv");
    lib.bind(a.alGetSourcei, "alGetSourcei");
    lib.bind(a.alGetSourcef, "alGetSourcef");
    lib.bind(a.alSourcePlay, "alSourcePlay");
    lib.bind(a.alSourcePause, "alSourcePause");
    lib.bind(a.alSourceStop, "alSourceStop");
    lib.bind(a.alGenSources, "alGenSources");
    lib.bind(a.alDeleteSources, "alDeleteSources");
    lib.bind(a.alGenBuffers, "alGenBuffers");
    lib.bind(a.alDeleteBuffers, "alDeleteBuffers");
    lib.bind(a.alBufferData, "alBufferData");
    lib.bind(a.alListenerf, "alListenerf");
    lib.bind(a.alListenerfv, "alListenerfv");
    lib.bind(a.alGetListenerf, "alGetListenerf");
    lib.bind(a.alGetError, "alGetError");
    lib.bind(a.alDistanceModel, "alDistanceModel");
    lib.bind(a.alDopplerFactor, "alDopplerFactor");
    lib.bind(a.alcOpenDevice, "alcOpenDevice");
    lib.bind(a.alcCloseDevice, "alcCloseDevice");
    lib.bind(a.alcCreateContext, "alcCreateContext");
    lib.bind(a.alcDestroyContext, "alcDestroyContext");
    lib.bind(a.alcMakeContextCurrent, "alcMakeContextCurrent");
    lib.bind(a.alcIsExtensionPresent, "alcIsExtensionPresent");
    lib.bind(a.alcGetProcAddress, "alcGetProcAddress");
    lib.bind(a.alcGetString, "alcGetString");
}

}  // namespace

// Callers must test the result for null before using a pointer from it; the mixer does so when
// opening a device, and its later calls rely on that.
const OpenAlApi* OpenAlApi::get(std::string* error) {
    return SharedLibrary::openOnce<OpenAlApi>(NH_OPENAL_SONAME, bindFunctions, error);
}

}  // namespace engine
