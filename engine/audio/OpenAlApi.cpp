#include "engine/audio/OpenAlApi.h"

#include "engine/platform/SharedLibrary.h"

namespace engine {

namespace {

struct Loaded {
    OpenAlApi api;
    std::string error;
    bool ok = false;
};

Loaded load() {
    Loaded l;
    SharedLibrary lib;
    if (!lib.open(NH_OPENAL_SONAME, l.error)) return l;
    OpenAlApi& a = l.api;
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
    l.ok = lib.complete(l.error);
    return l;
}

}  // namespace

const OpenAlApi* OpenAlApi::get(std::string* error) {
    static const Loaded loaded = load();
    if (!loaded.ok && error) *error = loaded.error;
    return loaded.ok ? &loaded.api : nullptr;
}

}  // namespace engine
