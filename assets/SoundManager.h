// Background music and sound effects for the hot-fix code: one music channel
// with a gradual volume change, a growing pool of effect channels reused
// when idle, one-shots at a world position, fading stops, and the two volume
// settings kept in the settings store. Every channel is an audio source on
// the manager's own object. Clips come from the bundles through
// ResourceManager (a test may put another clip loader in its place) and are
// cached by bundle and asset name. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/Vector3.h"
#include "util/SingletonBehaviour.h"

namespace GameWork {

// Names: the members are the design's, except the shell's own SetClipLoader, setBgVol,
// setEffectVol, musicChannel, effectChannelCount and loadClip.
class SoundManager : public SingletonBehaviour<SoundManager> {
public:
    // An effect channel being faded out.
    class StopAudioData {
    public:
        StopAudioData(engine::AudioSource* _each, float _speed) : each(_each), speed(_speed) {}
        engine::Handle<engine::AudioSource> each;
        float speed;  // volume decrease per second
    };

    // Loads a clip from a bundle by bundle and asset name; none when it cannot.
    using ClipLoader = std::function<engine::AudioClipPtr(const std::string& abName, const std::string& assetName)>;
    // Replaces where clips come from; an empty loader restores ResourceManager.LoadAudio.
    static void SetClipLoader(ClipLoader loader);

    float bgVol = 0.5f;
    float effectVol = 0.5f;

    void Awake() override;
    void Start() override;
    void Update() override;

    float BgVol() const { return bgVol; }
    void setBgVol(float value);
    float EffectVol() const { return effectVol; }
    void setEffectVol(float value);

    void GradualChangeBgmVolume(float value, float target, float speed);
    engine::AudioClip* LoadAudioClip(const std::string& abName, const std::string& assetName);
    void PlayBgsound(const std::string& abName, const std::string& assetName, bool canPlay);
    void PauseBgSound();
    void UnPauseBgSound();
    void Play(const std::string& abName, const std::string& assetName, bool isLoop);
    void PlayAtPosition(const std::string& abName, const std::string& assetName, engine::Vector3 position);
    void Stop(const std::string& abName, const std::string& assetName, float speed);

    // For tests and tools: the music channel and the effect pool.
    engine::AudioSource* musicChannel() const { return bgAudio.get(); }
    size_t effectChannelCount() const { return sourcesList.size(); }

    static void bindMembers(engine::ClassBinder<SoundManager>& b);

private:
    engine::AudioClipPtr loadClip(const std::string& abName, const std::string& assetName);
    void Add(const std::string& key, engine::AudioClipPtr clip);
    engine::AudioClipPtr Get(const std::string& key) const;
    engine::AudioSource* GetSoundSource();
    engine::AudioSource* music();

    engine::Handle<engine::AudioSource> bgAudio;
    std::vector<engine::Handle<engine::AudioSource>> sourcesList;
    std::unordered_map<std::string, engine::AudioClipPtr> sounds;
    std::string bgKey = "Sound_BgVolume";
    std::string effectKey = "Sound_EffectVolume";
    bool changeBgmVol = false;
    float bgmTarget = 0;
    float bgmSpeed = 0;
    std::vector<StopAudioData> stopList;
};

}  // namespace GameWork
