/*
 * Plays a clip on one main voice, which is kept and reused, and each one-shot on a voice of its
 * own that goes back to the mixer when done. Awake registers the source with the AudioSystem,
 * without which Play and PlayOneShot refuse. Setters store their value and pass it on to voices
 * that exist; a new voice gets the whole set from applyVoice. advance notices the end of sounds:
 * by asking OpenAL while the mixer runs, otherwise by a clock of its own, so that playing and time
 * work in silence too.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenAlApi.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {
// Loaded: only called for a voice, which the mixer made through it.
const OpenAlApi& al() { return *OpenAlApi::get(); }
}  // namespace

NH_REGISTER_CLASS(AudioSource, "Engine.AudioSource", Behaviour);
NH_REGISTER_CLASS(AudioListener, "Engine.AudioListener", Behaviour);

void AudioListener::bindMembers(ClassBinder<AudioListener>& b) {
    b.staticMethod("get_volume", &AudioListener::volume)
        .doc("The master volume of all audio, 0 to 1.")
        .staticMethod("set_volume", &AudioListener::setVolume)
        .doc("Sets the master volume of all audio, 0 to 1.")
        .args("volume");
}

// clip and PlayOneShot are bound to the variants taking a plain pointer, which recover shared
// ownership before using the clip.
void AudioSource::bindMembers(ClassBinder<AudioSource>& b) {
    b.property("clip", &AudioSource::clip, &AudioSource::setClipObject)
        .doc("The clip this source plays.")
        .property("loop", &AudioSource::loop, &AudioSource::setLoop)
        .doc("Whether the clip starts over at its end.")
        .property("volume", &AudioSource::volume, &AudioSource::setVolume)
        .doc("Volume, 0 to 1.")
        .property("mute", &AudioSource::mute, &AudioSource::setMute)
        .doc("Whether the source is silenced (it keeps playing).")
        .property("pitch", &AudioSource::pitch, &AudioSource::setPitch)
        .doc("Playback rate; 1 is normal.")
        .property("spatialBlend", &AudioSource::spatialBlend, &AudioSource::setSpatialBlend)
        .doc("0 plays in 2D, 1 fully in 3D from the object's position.")
        .property("minDistance", &AudioSource::minDistance, &AudioSource::setMinDistance)
        .doc("Distance within which the 3D volume does not fall.")
        .property("maxDistance", &AudioSource::maxDistance, &AudioSource::setMaxDistance)
        .doc("Distance beyond which the 3D volume no longer falls.")
        .property("time", &AudioSource::time, &AudioSource::setTime)
        .doc("Playback position in seconds.")
        .property("isPlaying", &AudioSource::isPlaying, nullptr)
        .doc("Whether the clip is playing.")
        .field("playOnAwake", &AudioSource::playOnAwake)
        .doc("Whether the clip plays when the object starts.")
        .method("Play", &AudioSource::Play)
        .doc("Plays the clip from its start.")
        .method("Stop", &AudioSource::Stop)
        .doc("Stops playing.")
        .method("Pause", &AudioSource::Pause)
        .doc("Pauses playing; UnPause resumes.")
        .method("UnPause", &AudioSource::UnPause)
        .doc("Resumes playing where Pause stopped it.")
        .method("PlayOneShot", &AudioSource::PlayOneShotObject)
        .doc("Plays clip once over what is playing, at volumeScale.")
        .args("clip", "volumeScale");
}

namespace {
// The blend is a switch, not a mix: 0.49 plays fully in 2D, 0.5 fully in 3D.
bool audible3D(float blend) { return blend >= 0.5f; }
}  // namespace

AudioSource::AudioSource() = default;

// Covers a source dropped without OnDestroy; after a regular one, registered_ is false and the
// call does nothing.
AudioSource::~AudioSource() { OnDestroy(); }

void AudioSource::Awake() {
    if (!registered_) {
        AudioSystem::current().add(this);
        registered_ = true;
    }
}

// Acts on each enable, not just the first: OnDisable has stopped the clip, and this starts it
// again.
void AudioSource::OnEnable() {
    if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    if (!registered_) return;
    // Cleared before the early return below, so a second call does not try again.
    registered_ = false;
    // The engine may already be tearing its mixer down.
    Engine* e = Engine::currentOrNull();
    if (!e || !e->hasAudio()) return;
    AudioSystem& a = e->audio();
    // Gives back the one-shot voices only; the main voice is released separately on the next line.
    stopVoices();
    a.releaseVoice(main_.id);
    main_ = {};
    a.remove(this);
}

void AudioSource::setClip(AudioClipPtr clip) {
    // Assigning the clip already set does not interrupt it.
    if (clip == clip_) return;
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::setClipObject(AudioClip* clip) {
    if (!clip) return setClip(nullptr);
    AudioClipPtr owned = clip->weak_from_this().lock();
    // A clip that no shared_ptr owns can't be kept alive from here, so it is refused and the
    // previous clip stays.
    if (!owned) {
        Log::error("AudioSource.clip: '" + clip->name() + "' is not a loaded clip");
        return;
    }
    setClip(std::move(owned));
}

void AudioSource::setLoop(bool loop) {
    loop_ = loop;
    if (main_.id) al().alSourcei(main_.id, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioSource::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    applyGain();
}

// volume_ is left alone, so unmuting brings back the old level, including changes made while
// muted.
void AudioSource::setMute(bool mute) {
    mute_ = mute;
    applyGain();
}

void AudioSource::setPitch(float pitch) {
    pitch_ = std::clamp(pitch, 0.0f, 3.0f);
    if (main_.id) al().alSourcef(main_.id, AL_PITCH, pitch_);
    for (auto& v : oneShots_) al().alSourcef(v.id, AL_PITCH, pitch_);
}

void AudioSource::setSpatialBlend(float blend) {
    spatialBlend_ = std::clamp(blend, 0.0f, 1.0f);
    if (main_.id) applyVoice(main_);
    for (auto& v : oneShots_) applyVoice(v);
}

void AudioSource::setMinDistance(float d) {
    minDistance_ = std::max(0.0f, d);
    // Setting the blend to its own value serves to run applyVoice on the main voice and the
    // one-shots.
    setSpatialBlend(spatialBlend_);
}

void AudioSource::setMaxDistance(float d) {
    // A value below minDistance is raised to it: with minDistance 5, setting 3 stores 5.
    maxDistance_ = std::max(minDistance_, d);
    setSpatialBlend(spatialBlend_);
}

void AudioSource::applyGain() {
    if (main_.id) al().alSourcef(main_.id, AL_GAIN, mute_ ? 0.0f : volume_);
    for (auto& v : oneShots_) al().alSourcef(v.id, AL_GAIN, mute_ ? 0.0f : volume_ * v.volumeScale);
}

// Sends position, distances, pitch and gain to one voice. A 2D voice sits at the origin relative
// to the listener with rolloff 0, so neither the object's place nor its distance affects it.
void AudioSource::applyVoice(const Voice& v) {
    const bool spatial = audible3D(spatialBlend_);
    al().alSourcei(v.id, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
    float pos[3] = {0, 0, 0};
    if (spatial && gameObject()) {
        const Vector3 p = transform()->position();
        // OpenAL's axes are right-handed while the engine looks along +z, so z changes sign: (1,
        // 2, 3) is sent as (1, 2, -3).
        pos[0] = p.x, pos[1] = p.y, pos[2] = -p.z;
    }
    al().alSourcefv(v.id, AL_POSITION, pos);
    // Keeps the reference distance above zero; in OpenAL's inverse distance formula it is the
    // numerator, and zero would leave no sound at any distance.
    al().alSourcef(v.id, AL_REFERENCE_DISTANCE, std::max(minDistance_, 0.0001f));
    al().alSourcef(v.id, AL_MAX_DISTANCE, maxDistance_);
    al().alSourcef(v.id, AL_ROLLOFF_FACTOR, spatial ? 1.0f : 0.0f);
    al().alSourcef(v.id, AL_PITCH, pitch_);
    al().alSourcef(v.id, AL_GAIN, mute_ ? 0.0f : volume_ * v.volumeScale);
}

bool AudioSource::voicePlaying(const Voice& v) const {
    if (!v.id) return false;
    // Preset so that a query that writes nothing counts as finished.
    ALint state = AL_STOPPED;
    al().alGetSourcei(v.id, AL_SOURCE_STATE, &state);
    // A paused voice still counts, since it has a position to resume from.
    return state == AL_PLAYING || state == AL_PAUSED;
}

// True for one-shots alone as well; a paused source reports false although its voices are kept.
bool AudioSource::isPlaying() const { return (playing_ || !oneShots_.empty()) && !paused_; }

float AudioSource::time() const {
    // While stopped, this is the position the next Play will start from.
    if (!playing_) return startTime_;
    if (main_.id) {
        ALfloat offset = 0;
        al().alGetSourcef(main_.id, AL_SEC_OFFSET, &offset);
        return offset;
    }
    return static_cast<float>(silentTime_);
}

// Clamps to the clip, so 5 on a 3-second clip becomes 3, and without a clip the result is 0. While
// stopped the position is stored for the next Play; while playing it moves both the silent clock
// and the voice.
void AudioSource::setTime(float seconds) {
    const float length = clip_ ? clip_->length() : 0.0f;
    seconds = std::clamp(seconds, 0.0f, length);
    if (!playing_) {
        startTime_ = seconds;
        return;
    }
    silentTime_ = seconds;
    if (main_.id) al().alSourcef(main_.id, AL_SEC_OFFSET, seconds);
}

void AudioSource::Play() {
    if (!clip_ || clip_->isDestroyed()) {
        Stop();
        return;
    }
    if (!registered_ || !isActiveAndEnabled()) {
        Log::warning("Can not play a disabled audio source");
        return;
    }
    AudioSystem& a = AudioSystem::current();
    if (a.mixing()) {
        // The voice is acquired once and kept across plays. If none is free, playing_ is still set
        // below, and the next advance under a running mixer clears it.
        if (!main_.id) main_.id = a.acquireVoice();
        if (main_.id) {
            // OpenAL rejects a new buffer on a source that is playing or paused, so it is stopped
            // first.
            al().alSourceStop(main_.id);
            al().alSourcei(main_.id, AL_BUFFER, static_cast<ALint>(a.bufferFor(clip_)));
            al().alSourcei(main_.id, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
            applyVoice(main_);
            al().alSourcef(main_.id, AL_SEC_OFFSET, startTime_);
            al().alSourcePlay(main_.id);
        }
    }
    // Shares ownership of the clip for as long as the main voice plays it.
    main_.clip = clip_;
    playing_ = true;
    paused_ = false;
    silentTime_ = startTime_;
    // A stored start position serves one Play; the next one begins at 0.
    startTime_ = 0;
}

void AudioSource::stopVoices() {
    Engine* e = Engine::currentOrNull();
    for (auto& v : oneShots_)
        if (e && e->hasAudio()) e->audio().releaseVoice(v.id);
    oneShots_.clear();
}

// Keeps the main voice for the next Play but detaches its buffer, because OpenAL will not delete a
// buffer still attached to a source. startTime_ survives, so a position set while stopped still
// applies.
void AudioSource::Stop() {
    if (main_.id) {
        al().alSourceStop(main_.id);
        al().alSourcei(main_.id, AL_BUFFER, 0);
    }
    main_.clip.reset();
    stopVoices();
    playing_ = false;
    paused_ = false;
    silentTime_ = 0;
}

void AudioSource::Pause() {
    // With nothing playing, paused_ stays false, so a later one-shot is not held back.
    if (!playing_ && oneShots_.empty()) return;
    paused_ = true;
    if (main_.id && playing_) al().alSourcePause(main_.id);
    for (auto& v : oneShots_) al().alSourcePause(v.id);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    if (main_.id && playing_) al().alSourcePlay(main_.id);
    // Also starts one-shots that were added during the pause and have not sounded yet.
    for (auto& v : oneShots_) al().alSourcePlay(v.id);
}

void AudioSource::PlayOneShot(AudioClipPtr clip, float volumeScale) {
    if (!clip || clip->isDestroyed()) {
        Log::warning("PlayOneShot was called with a null AudioClip.");
        return;
    }
    if (!registered_ || !isActiveAndEnabled()) {
        Log::warning("Can not play a disabled audio source");
        return;
    }
    AudioSystem& a = AudioSystem::current();
    // The scale has no upper limit here, unlike volume; volume 0.5 with scale 3 asks for a gain of
    // 1.5.
    Voice v{0, std::move(clip), std::max(0.0f, volumeScale)};
    v.id = a.acquireVoice();  // 0 without a mixer: nothing to play a one-shot on
    if (!v.id) return;
    al().alSourcei(v.id, AL_BUFFER, static_cast<ALint>(a.bufferFor(v.clip)));
    al().alSourcei(v.id, AL_LOOPING, AL_FALSE);
    applyVoice(v);
    // During a pause the voice is prepared but not started; UnPause starts it, and advance does
    // not retire it before then.
    if (!paused_) al().alSourcePlay(v.id);
    oneShots_.push_back(std::move(v));
}

void AudioSource::PlayOneShotObject(AudioClip* clip, float volumeScale) {
    // A null clip and one without shared ownership both arrive as null, which PlayOneShot answers
    // with a warning.
    PlayOneShot(clip ? clip->weak_from_this().lock() : nullptr, volumeScale);
}

// Moves playback on by the elapsed seconds and retires what has ended. Returns true when a source
// marked removeWhenDone_ has nothing left to play.
bool AudioSource::advance(double seconds) {
    if (clip_ && clip_->isDestroyed()) {
        Stop();
        clip_.reset();
    }
    AudioSystem& a = AudioSystem::current();
    if (a.mixing()) {
        // Sends the position again so that 3D voices follow a moving object.
        if (audible3D(spatialBlend_)) {
            if (main_.id) applyVoice(main_);
            for (auto& v : oneShots_) applyVoice(v);
        }
        // A looping voice does not stop by itself, so this is the end of a single play; the voice
        // is kept and its buffer detached.
        if (playing_ && !paused_ && !voicePlaying(main_)) {
            playing_ = false;
            main_.clip.reset();
            if (main_.id) al().alSourcei(main_.id, AL_BUFFER, 0);
        }
        std::erase_if(oneShots_, [&](Voice& v) {
            if (paused_ || voicePlaying(v)) return false;
            a.releaseVoice(v.id);
            return true;
        });
    } else if (playing_ && !paused_) {
        // Pitch scales the clock: 0.5 seconds at pitch 2 advance the clip by 1. A loop keeps the
        // overshoot, so 3.2 in a 3-second clip becomes 0.2.
        silentTime_ += seconds * pitch_;
        const double length = clip_ ? clip_->length() : 0.0;
        if (loop_ && length > 0) silentTime_ = std::fmod(silentTime_, length);
        else if (silentTime_ >= length) Stop();
    }
    // isPlaying is false during a pause too, so paused_ is tested as well, or a paused source
    // would be reported as done.
    return removeWhenDone_ && !isPlaying() && !paused_;
}

void AudioSource::PlayClipAtPoint(AudioClipPtr clip, Vector3 position, float volume) {
    if (!clip || clip->isDestroyed()) {
        Log::warning("PlayClipAtPoint was called with a null AudioClip.");
        return;
    }
    GameObject* go = Engine::current().createObject("One shot audio");
    go->transform()->setPosition(position);
    auto* source = go->AddComponent<AudioSource>();
    // Play is called below instead, once clip, blend and volume are set.
    source->playOnAwake = false;
    source->setClip(std::move(clip));
    source->setSpatialBlend(1);
    source->setVolume(volume);
    // Makes advance report the source as done once the sound has ended, or at its next call if
    // Play started nothing.
    source->removeWhenDone_ = true;
    source->Play();
}

}  // namespace engine
