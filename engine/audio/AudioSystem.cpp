/*
 * Brings up OpenAL and turns frame time into sound. The constructor tries the output device, then
 * a loopback device; if neither opens, context_ stays null and the calls into OpenAL are skipped.
 * Voices and clip buffers are handed out by id, 0 meaning none. Each advance places the listener
 * and sources, renders the frames that are due when on loopback, lets sources finish, then frees
 * buffers no longer needed. A replaced buffer waits in retired_ until OpenAL agrees to delete it.
 */
#include "engine/audio/AudioSystem.h"

#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenAlApi.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {
// The header keeps device and context as void* so that it needs no OpenAL includes; these two
// casts restore the types.
ALCdevice* dev(void* d) { return static_cast<ALCdevice*>(d); }
ALCcontext* ctx(void* c) { return static_cast<ALCcontext*>(c); }
// Loaded: only called once a device was opened through it.
const OpenAlApi& al() { return *OpenAlApi::get(); }

// The engine is left-handed with +z forward; OpenAL is right-handed with -z forward.
void toAl(Vector3 v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    // Flipping z alone changes handedness: (1, 2, 3) becomes (1, 2, -3).
    out[2] = -v.z;
}
}  // namespace

AudioSystem::AudioSystem(AudioOptions options) : options_(std::move(options)) {
    // An out-of-range rate is pulled to the nearest bound, so 4000 becomes 8000; the loopback
    // context, the frame clock and the WAV header all use this value.
    options_.sampleRate = std::clamp(options_.sampleRate, 8000, 192000);
    if (options_.mode == AudioMode::Device && !openDevice()) {
        Log::warning("audio: no output device could be opened; mixing headless instead");
        options_.mode = AudioMode::Headless;
    }
    if (options_.mode == AudioMode::Headless && !openHeadless())
        Log::warning("audio: OpenAL loopback mixing is not available; sound is off");
    // Still null when sound is off, and then the function table may be missing too, so al() must
    // not be called.
    if (context_) {
        al().alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);  // the usual logarithmic roll-off
        al().alDopplerFactor(0);
    }
    if (!options_.outFile.empty()) {
        std::string error;
        // Tests mode_, which is set only after a successful open, rather than the mode asked for.
        if (mode_ != AudioMode::Headless)
            Log::warning("audio: the mix is written to " + options_.outFile + " only when mixing headless");
        else if (!wav_.open(options_.outFile, OutputChannels, options_.sampleRate, error))
            Log::error("audio: " + error);
    }
}

AudioSystem::~AudioSystem() {
    // Voices go first, while the context is still current: OpenAL refuses to delete a buffer that
    // is attached to a source. The list holds plain pointers, so each listed source must still be
    // alive here.
    for (AudioSource* s : sources_) {
        s->stopVoices();
        if (s->main_.id) releaseVoice(s->main_.id);
        s->main_.id = 0;
        s->registered_ = false;
    }
    wav_.close();
    if (context_) {
        for (auto& [id, b] : buffers_) al().alDeleteBuffers(1, &b.id);
        for (unsigned b : retired_) al().alDeleteBuffers(1, &b);
        // The context must not be current when it is destroyed, and the device is closed last
        // because closing fails while it still has a context.
        al().alcMakeContextCurrent(nullptr);
        al().alcDestroyContext(ctx(context_));
    }
    if (device_) al().alcCloseDevice(dev(device_));
}

AudioSystem& AudioSystem::current() { return Engine::current().audio(); }

bool AudioSystem::openHeadless() {
    // A loopback device needs no output backend. Without this the library
    // would start the sound server's client threads at its first call, for
    // nothing (a user's own choice of drivers is kept).
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    std::string why;
    if (!OpenAlApi::get(&why)) {
        Log::warning("audio: " + why);
        return false;
    }
    if (!al().alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
    // These are extension functions, so they are looked up by name at run time instead of being
    // part of the OpenAlApi table.
    auto open =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(al().alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(al().alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !render) return false;
    ALCdevice* d = open(nullptr);
    if (!d) return false;
    // Float output: no dithering and no limiter, so the mix is the same sum on every run.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            options_.sampleRate,
                            ALC_HRTF_SOFT,
                            ALC_FALSE,
                            ALC_OUTPUT_LIMITER_SOFT,
                            ALC_FALSE,
                            0};
    // On failure adoptDevice has already closed the device, so there is nothing to clean up here.
    if (!adoptDevice(d, attrs)) return false;
    render_ = reinterpret_cast<void (*)(void*, void*, int)>(render);
    mode_ = AudioMode::Headless;
    return true;
}

// Takes over the opened device whatever the outcome. device_ and context_ are set only on success,
// so mixing() stays false after a failure and the next mode can be tried.
bool AudioSystem::adoptDevice(void* device, const int* attrs) {
    auto* d = static_cast<ALCdevice*>(device);
    ALCcontext* c = al().alcCreateContext(d, attrs);
    if (!c || !al().alcMakeContextCurrent(c)) {
        if (c) al().alcDestroyContext(c);
        al().alcCloseDevice(d);
        return false;
    }
    device_ = d;
    context_ = c;
    return true;
}

bool AudioSystem::openDevice() {
    if (!OpenAlApi::get()) return false;  // headless, tried next, says why
    ALCdevice* d = al().alcOpenDevice(nullptr);
    if (!d) return false;
    if (!adoptDevice(d, nullptr)) return false;
    mode_ = AudioMode::Device;
    const ALCchar* name = al().alcGetString(d, ALC_DEVICE_SPECIFIER);
    Log::info(std::string("audio: playing through ") + (name ? name : "the default device"));
    return true;
}

void AudioSystem::remove(AudioSource* source) { std::erase(sources_, source); }

unsigned AudioSystem::acquireVoice() {
    if (!context_) return 0;
    // Reading the error clears it, so the check below sees only what alGenSources did and not a
    // leftover from an earlier call.
    al().alGetError();
    ALuint id = 0;
    al().alGenSources(1, &id);
    if (al().alGetError() != AL_NO_ERROR) {
        Log::warning("audio: out of voices; the sound is not played");
        return 0;
    }
    return id;
}

void AudioSystem::releaseVoice(unsigned voice) {
    if (!context_ || !voice) return;
    al().alSourceStop(voice);
    // Detaching the buffer drops this voice's hold on it, which lets collectBuffers delete it once
    // it is retired.
    al().alSourcei(voice, AL_BUFFER, 0);
    al().alDeleteSources(1, &voice);
}

// Uploads a clip once and reuses the buffer while the clip's version is unchanged. If version 3 is
// cached and the clip is now at 4, the old buffer is retired rather than deleted, since a voice
// may still be playing it, and a new one is filled.
unsigned AudioSystem::bufferFor(const AudioClipPtr& clip) {
    if (!context_ || !clip || clip->isDestroyed() || clip->data().empty()) return 0;
    auto it = buffers_.find(clip->instanceId());
    if (it != buffers_.end() && it->second.version == clip->version()) return it->second.id;
    if (it != buffers_.end()) {
        retired_.push_back(it->second.id);
        buffers_.erase(it);
    }
    al().alGetError();
    ALuint id = 0;
    al().alGenBuffers(1, &id);
    const ALenum format = clip->channels() == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
    al().alBufferData(id, format, clip->data().data(), static_cast<ALsizei>(clip->data().size() * sizeof(float)),
                      clip->frequency());
    if (al().alGetError() != AL_NO_ERROR) {
        Log::error("audio: clip '" + clip->name() + "' could not be handed to the mixer");
        // Nothing has been cached at this point, so the next request for the clip tries the upload
        // again.
        al().alDeleteBuffers(1, &id);
        return 0;
    }
    // The cache holds the clip weakly and so does not keep it alive; collectBuffers notices when
    // it has gone.
    buffers_[clip->instanceId()] = {clip, clip->version(), id};
    return id;
}

void AudioSystem::updateListener() {
    AudioListener* listener = nullptr;
    if (Engine* e = Engine::currentOrNull())
        for (AudioListener* l : e->findObjectsOfType<AudioListener>())
            if (l->enabled()) {
                listener = l;
                break;
            }
    // Used when there is no enabled listener: at the origin, with the forward vector first and the
    // up vector after it. Forward (0, 0, -1) is the engine's +z after the flip in toAl.
    float pos[3] = {0, 0, 0}, orientation[6] = {0, 0, -1, 0, 1, 0};
    if (listener) {
        const Transform* t = listener->transform();
        toAl(t->position(), pos);
        toAl(t->rotation() * Vector3{0, 0, 1}, orientation);
        toAl(t->rotation() * Vector3{0, 1, 0}, orientation + 3);
    }
    al().alListenerfv(AL_POSITION, pos);
    al().alListenerfv(AL_ORIENTATION, orientation);
}

// Retires the buffers of clips that are gone or destroyed, then tries to delete everything
// retired.
void AudioSystem::collectBuffers() {
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        auto clip = it->second.clip.lock();
        if (!clip || clip->isDestroyed()) {
            retired_.push_back(it->second.id);
            it = buffers_.erase(it);
        } else {
            ++it;
        }
    }
    // A buffer still queued on a voice refuses deletion; try again next frame.
    std::erase_if(retired_, [](unsigned id) {
        // Cleared for each buffer, so that one refusal is not taken for the next buffer's result.
        al().alGetError();
        al().alDeleteBuffers(1, &id);
        return al().alGetError() == AL_NO_ERROR;
    });
}

void AudioSystem::advance(double seconds) {
    // Written as a negation so that NaN becomes 0 as well as negative times.
    if (!(seconds > 0)) seconds = 0;
    if (context_) {
        updateListener();
        for (AudioSource* s : sources_) s->advance(0);  // 3D positions before the mix
    }
    if (render_) {
        clock_ += seconds;
        // Frames due come from the total time, not from this step, so rounding does not add up. At
        // 44100 Hz, steps of 0.016 s reach 705.6 and then 1411.2 frames, rendering 706 and then
        // 705.
        const auto due = static_cast<int64_t>(std::llround(clock_ * options_.sampleRate));
        const int64_t frames = due - rendered_;
        // Rendered and written in pieces of one fixed size: a frame of any
        // length needs no more memory than a short one.
        mixBuffer_.resize(size_t(kMixPieceFrames) * OutputChannels);
        for (int64_t done = 0; done < frames;) {
            // 40000 frames are rendered as 16384, 16384 and 7232.
            const int n = static_cast<int>(std::min<int64_t>(frames - done, kMixPieceFrames));
            render_(device_, mixBuffer_.data(), n);
            wav_.write(std::span<const float>(mixBuffer_.data(), size_t(n) * OutputChannels));
            done += n;
        }
        if (wav_.full() && !wavFullLogged_) {
            wavFullLogged_ = true;
            Log::warning("audio: " + options_.outFile +
                         " holds the 4 GiB a WAV file can; the rest of the mix is not written");
        }
        if (frames > 0) rendered_ = due;
    }
    // Ends of clips, after the mix that played them out.
    std::vector<AudioSource*> done;
    // A copy, so that sources added or removed during these calls cannot invalidate the loop.
    const std::vector<AudioSource*> sources = sources_;
    // With a context the voices keep their own playheads, so sources get 0; without one they get
    // the real step to move silentTime_. Finished objects are destroyed only after the loop.
    for (AudioSource* s : sources)
        if (s->advance(context_ ? 0 : seconds)) done.push_back(s);
    if (Engine* e = Engine::currentOrNull())
        for (AudioSource* s : done) e->destroy(s->gameObject(), 0);
    // Comes last so that buffers let go by voices stopped above can be deleted in the same frame.
    if (context_) collectBuffers();
}

// The master volume is stored only as the gain of OpenAL's listener, not in an AudioListener
// object. Without a context it reads as 1 and setVolume has no effect.
float AudioListener::volume() {
    AudioSystem& a = AudioSystem::current();
    if (!a.mixing()) return 1.0f;
    ALfloat gain = 1;
    al().alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void AudioListener::setVolume(float volume) {
    AudioSystem& a = AudioSystem::current();
    if (a.mixing()) al().alListenerf(AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
}

}  // namespace engine
