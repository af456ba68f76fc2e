// OpenAL's functions as the mixer and the audio sources call them, from the
// library opened when sound is first made (engine/platform/SharedLibrary)
// rather than linked: OpenAL Soft and the sound libraries it pulls in would
// otherwise be loaded and set up before main, on the way to the first frame,
// in every run, also in those that never play a sound.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <string>

namespace engine {

struct OpenAlApi {
    decltype(&::alSourcef) alSourcef = nullptr;
    decltype(&::alSourcei) alSourcei = nullptr;
    decltype(&::alSourcefv) alSourcefv = nullptr;
    decltype(&::alGetSourcei) alGetSourcei = nullptr;
    decltype(&::alGetSourcef) alGetSourcef = nullptr;
    decltype(&::alSourcePlay) alSourcePlay = nullptr;
    decltype(&::alSourcePause) alSourcePause = nullptr;
    decltype(&::alSourceStop) alSourceStop = nullptr;
    decltype(&::alGenSources) alGenSources = nullptr;
    decltype(&::alDeleteSources) alDeleteSources = nullptr;
    decltype(&::alGenBuffers) alGenBuffers = nullptr;
    decltype(&::alDeleteBuffers) alDeleteBuffers = nullptr;
    decltype(&::alBufferData) alBufferData = nullptr;
    decltype(&::alListenerf) alListenerf = nullptr;
    decltype(&::alListenerfv) alListenerfv = nullptr;
    decltype(&::alGetListenerf) alGetListenerf = nullptr;
    decltype(&::alGetError) alGetError = nullptr;
    decltype(&::alDistanceModel) alDistanceModel = nullptr;
    decltype(&::alDopplerFactor) alDopplerFactor = nullptr;
    decltype(&::alcOpenDevice) alcOpenDevice = nullptr;
    decltype(&::alcCloseDevice) alcCloseDevice = nullptr;
    decltype(&::alcCreateContext) alcCreateContext = nullptr;
    decltype(&::alcDestroyContext) alcDestroyContext = nullptr;
    decltype(&::alcMakeContextCurrent) alcMakeContextCurrent = nullptr;
    decltype(&::alcIsExtensionPresent) alcIsExtensionPresent = nullptr;
    decltype(&::alcGetProcAddress) alcGetProcAddress = nullptr;
    decltype(&::alcGetString) alcGetString = nullptr;

    // The library, opened once per process; null when it cannot be had,
    // with the reason in error (the same reason on every call).
    static const OpenAlApi* get(std::string* error = nullptr);
};

}  // namespace engine
