/*
 * Plays music on one channel and effects on pooled ones, with clips fetched by name. A play
 * request goes through loadClip, which looks in the sounds cache first and asks the replaceable
 * loader only on a miss. GradualChangeBgmVolume and a Stop with a positive speed merely record a
 * fade; Update carries it out frame by frame, so fades need the manager to be ticking. Start reads
 * the stored volumes into bgVol and effectVol, which are applied to a channel when something is
 * played on it.
 */
#include "assets/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "assets/ResourceManager.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"

namespace GameWork {

namespace {
// A stored volume is a share from 0 to 1; anything else (a damaged or
// hand-edited settings file) is brought into range with a warning.
float storedVolume(const engine::SettingsStore& settings, const std::string& key) {
    const float v = settings.GetFloat(key, 1.0f);
    if (v >= 0.0f && v <= 1.0f) return v;
    // NaN fails both comparisons above and would pass through std::clamp unchanged, so it gets its
    // own case. For example 1.7 becomes 1, -0.2 becomes 0 and NaN becomes 1. The settings entry
    // itself is not rewritten.
    const float used = std::isnan(v) ? 1.0f : std::clamp(v, 0.0f, 1.0f);
    engine::Log::warning("settings: \"" + key + "\" must be from 0 to 1, not " + std::to_string(v) + "; " +
                         std::to_string(used) + " is used");
    return used;
}

// By default clips come from the bundles, as the rest of the hot-fix code's assets do.
engine::AudioClipPtr fromBundles(const std::string& abName, const std::string& assetName) {
    ResourceManager* resources = ResourceManager::Instance();
    return resources ? resources->LoadAudio(abName, assetName) : nullptr;
}

// A function-local static is built on first use, so the loader is ready whenever it is first asked
// for. The reference lets SetClipLoader assign to it.
SoundManager::ClipLoader& clipLoader() {
    static SoundManager::ClipLoader loader = fromBundles;
    return loader;
}
}  // namespace

// Clips already in the sounds cache stay there, so a new loader is asked only for names that are
// not cached.
void SoundManager::SetClipLoader(ClipLoader loader) { clipLoader() = loader ? std::move(loader) : fromBundles; }

void SoundManager::bindMembers(engine::ClassBinder<SoundManager>& b) {
    // The unary plus turns the captureless lambda into a plain function pointer.
    b.staticMethod(
         "get_Instance", +[]() -> SoundManager* { return SoundManager::Instance(); })
        .doc("The sound manager of the running shell, or null before it exists.")
        .bind();
    // The members gameplay code calls most: generated bindings.
    b.constructible().bind();
    b.field("bgVol", &SoundManager::bgVol)
        .doc("The music volume setting, 0 to 1; a direct write is not stored and changes no channel.")
        .bind()
        .field("effectVol", &SoundManager::effectVol)
        .doc("The effect volume setting, 0 to 1 (0 silences effects); a direct write is not stored.")
        .bind()
        .property("BgVol", &SoundManager::BgVol, &SoundManager::setBgVol)
        .doc("The music volume: writing stores it under \"Sound_BgVolume\" and sets the music channel's volume.")
        .bind()
        .property("EffectVol", &SoundManager::EffectVol, &SoundManager::setEffectVol)
        .doc("The effect volume: writing stores it under \"Sound_EffectVolume\"; playing channels keep theirs.")
        .bind()
        .method("Start", &SoundManager::Start)
        .doc("Takes the music channel and reads both stored volumes (1.0 when absent).")
        .bind()
        .method("GradualChangeBgmVolume", &SoundManager::GradualChangeBgmVolume)
        .args("value", "target", "speed")
        .doc("Starts a music fade from value to target at speed per second.")
        .bind()
        .method("LoadAudioClip", &SoundManager::LoadAudioClip)
        .args("abName", "assetName")
        .doc("The clip assetName of the bundle abName, cached after its first load; null when it cannot be loaded.")
        .bind()
        .method("PlayBgsound", &SoundManager::PlayBgsound)
        .args("abName", "assetName", "canPlay")
        .doc("canPlay: starts the music when none is set up; otherwise stops the music and removes its clip.")
        .bind()
        .method("PauseBgSound", &SoundManager::PauseBgSound)
        .doc("Pauses the music.")
        .bind()
        .method("UnPauseBgSound", &SoundManager::UnPauseBgSound)
        .doc("Resumes the paused music.")
        .bind()
        .method("Play", &SoundManager::Play)
        .args("abName", "assetName", "isLoop")
        .doc("Plays an effect on an idle pooled channel (nothing at effect volume 0).")
        .bind()
        .method("PlayAtPosition", &SoundManager::PlayAtPosition)
        .args("abName", "assetName", "position")
        .doc("Plays an effect once at a world position (nothing at effect volume 0).")
        .bind()
        .method("Stop", &SoundManager::Stop)
        .args("abName", "assetName", "speed")
        .doc("Stops the first channel with that clip: at once for speed 0 or less, else fading by speed per second.")
        .bind();
}

NH_REGISTER_CLASS(SoundManager, "GameWork.SoundManager", engine::Behaviour);

// Reuses a source already on the object before adding one, and keeps it in a handle so that later
// calls skip the lookup.
engine::AudioSource* SoundManager::music() {
    // Calls that come before the first frame still find the channel.
    if (!bgAudio) {
        engine::AudioSource* source = GetComponent<engine::AudioSource>();
        bgAudio = source ? source : gameObject()->AddComponent<engine::AudioSource>();
    }
    return bgAudio.get();
}

void SoundManager::Awake() {
    SingletonBehaviour<SoundManager>::Awake();
    music();  // the first source on the object, ahead of any effect channel
}

void SoundManager::Start() {
    // Dropping the handle makes music() look the component up again instead of returning the one
    // found earlier.
    bgAudio = nullptr;
    music();
    auto& settings = engine::Engine::current().settings();
    // Only the member changes here; the channel gets this volume from PlayBgsound.
    bgVol = storedVolume(settings, bgKey);
    effectVol = storedVolume(settings, effectKey);
}

void SoundManager::Update() {
    const float dt = engine::Time::deltaTime();
    if (changeBgmVol) {
        engine::AudioSource* bg = music();
        const float v = std::clamp(bg->volume() + bgmSpeed * dt, 0.0f, 1.0f);
        bg->setVolume(v);
        // Ends the fade once the target is less than one step away, then sets it exactly, so the
        // volume does not swing around it. From 0.2 to 0.55 at speed 1 with 0.1 s frames: 0.3,
        // 0.4, then 0.5 is within 0.1 and becomes 0.55. A frame of zero length neither moves nor
        // ends the fade.
        if (std::abs(v - bgmTarget) < std::abs(bgmSpeed * dt)) {
            changeBgmVol = false;
            bg->setVolume(bgmTarget);
        }
    }
    for (auto it = stopList.begin(); it != stopList.end(); ++it) {
        engine::AudioSource* each = it->each.get();
        if (!each) {  // the channel went away with its object: nothing left to fade
            // Erasing invalidates the iterator, so the loop must end here; entries after this one
            // get their next step in the following frame.
            stopList.erase(it);
            break;
        }
        each->setVolume(std::clamp(each->volume() - it->speed * dt, 0.0f, 1.0f));
        // Below 0.05 the fade counts as done. From 0.32 with steps of 0.1 the volume goes 0.22,
        // 0.12, 0.02 and the channel stops on the third frame.
        if (each->volume() < 0.05f) {
            each->setVolume(0);
            each->Stop();
            stopList.erase(it);
            break;  // at most one channel finishes per frame
        }
    }
}

void SoundManager::setBgVol(float value) {
    bgVol = value;
    // Stored as given; storedVolume checks the range when Start reads it back.
    engine::Engine::current().settings().SetFloat(bgKey, value);
    music()->setVolume(value);
}

void SoundManager::setEffectVol(float value) {
    effectVol = value;
    engine::Engine::current().settings().SetFloat(effectKey, value);
}

// Replaces a fade already running. bgVol and the settings stay untouched, so the next PlayBgsound
// starts from bgVol again.
void SoundManager::GradualChangeBgmVolume(float value, float target, float speed) {
    changeBgmVol = true;
    bgmTarget = target;
    // Speed is given as a positive amount and gets its direction here: from 0.8 to 0.2 at 0.3 it
    // becomes -0.3, about two seconds of fading.
    bgmSpeed = target > value ? speed : -speed;
    music()->setVolume(std::clamp(value, 0.0f, 1.0f));
}

void SoundManager::Add(const std::string& key, engine::AudioClipPtr clip) {
    // A failed load is not remembered, so the next request tries again. Get treats a destroyed
    // clip as absent, which lets a fresh one replace it.
    if (!clip || Get(key)) return;
    sounds[key] = std::move(clip);
}

engine::AudioClipPtr SoundManager::Get(const std::string& key) const {
    auto it = sounds.find(key);
    if (it == sounds.end() || !it->second || it->second->isDestroyed()) return nullptr;
    return it->second;
}

engine::AudioClipPtr SoundManager::loadClip(const std::string& abName, const std::string& assetName) {
    // Stop builds its key the same way; the two must stay alike or it will not find the clip.
    const std::string key = abName + "_" + assetName;
    if (auto cached = Get(key)) return cached;
    engine::AudioClipPtr clip = clipLoader() ? clipLoader()(abName, assetName) : nullptr;
    if (clip && clip->isDestroyed()) clip = nullptr;
    Add(key, clip);
    return clip;
}

engine::AudioClip* SoundManager::LoadAudioClip(const std::string& abName, const std::string& assetName) {
    // The raw pointer relies on the shared pointer kept in sounds to hold the clip alive.
    return loadClip(abName, assetName).get();
}

void SoundManager::PlayBgsound(const std::string& abName, const std::string& assetName, bool canPlay) {
    engine::AudioSource* bg = music();
    // Music that is already set up stays as it is, even when another name is given. To change it,
    // call with canPlay false first.
    if (bg->clip() && canPlay) return;
    if (!canPlay) {
        bg->Stop();
        // Removing the clip is what lets a later call with canPlay true get past the check above.
        bg->setClip(nullptr);
        return;
    }
    bg->setLoop(true);
    bg->setVolume(bgVol);
    engine::AudioClipPtr clip = loadClip(abName, assetName);
    if (!clip) {
        engine::Log::error("音效未能读取到:" + abName + "_" + assetName);
        return;
    }
    bg->setClip(std::move(clip));
    bg->Play();
}

void SoundManager::PauseBgSound() { music()->Pause(); }
void SoundManager::UnPauseBgSound() { music()->UnPause(); }

// The returned channel is not reserved: it counts as idle until it plays, so the caller must start
// it before asking for another. The pool grows when no idle channel is found and is not shrunk.
engine::AudioSource* SoundManager::GetSoundSource() {
    for (auto& s : sourcesList)
        if (s && !s->isPlaying()) return s.get();
    engine::AudioSource* added = gameObject()->AddComponent<engine::AudioSource>();
    sourcesList.emplace_back(added);
    return added;
}

void SoundManager::Play(const std::string& abName, const std::string& assetName, bool isLoop) {
    if (effectVol == 0) return;
    engine::AudioSource* channel = GetSoundSource();
    channel->setClip(loadClip(abName, assetName));
    // Set on every play, because a reused channel may still be at 0 from a finished fade.
    channel->setVolume(effectVol);
    channel->setLoop(isLoop);
    channel->Play();
}

void SoundManager::PlayAtPosition(const std::string& abName, const std::string& assetName, engine::Vector3 position) {
    if (effectVol == 0 || assetName.empty()) return;
    engine::AudioClipPtr clip = loadClip(abName, assetName);
    if (!clip) {
        engine::Log::error("音效未能读取到:" + abName + "_" + assetName);
        return;
    }
    // This takes no channel from the pool, so Stop cannot find the sound.
    engine::AudioSource::PlayClipAtPoint(std::move(clip), position, effectVol);
}

void SoundManager::Stop(const std::string& abName, const std::string& assetName, float speed) {
    // Get rather than loadClip, so that stopping never loads a bundle.
    const engine::AudioClipPtr clip = Get(abName + "_" + assetName);
    if (!clip) return;  // never loaded: no channel can hold it
    for (auto& s : sourcesList) {
        // Comparing addresses works because the cache hands out the same clip object for the same
        // key.
        if (!s || s->clip() != clip.get()) continue;
        if (speed <= 0) s->Stop();
        else stopList.emplace_back(s.get(), speed);
        return;
    }
}

}  // namespace GameWork
