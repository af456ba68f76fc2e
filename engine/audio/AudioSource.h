// A sound channel on a scene object: one clip with loop, volume, mute and
// pitch, played, paused, resumed and stopped, plus one-shots layered on top.
// 2D by default (no panning or distance); spatialBlend 1 places it at the
// object for the listener. A non-looping clip stops by itself when its
// length has elapsed, so pooled channels become idle. Several per object are
// fine. The mixing itself is AudioSystem's.
#pragma once

#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace engine {

class AudioSource : public Behaviour {
public:
    AudioSource();
    ~AudioSource() override;

    AudioClip* clip() const { return clip_.get(); }
    const AudioClipPtr& clipPtr() const { return clip_; }
    // Changing the clip stops what the channel plays.
    void setClip(AudioClipPtr clip);
    void setClipObject(AudioClip* clip);  // reflection and scripts: a clip someone else owns
    bool loop() const { return loop_; }
    void setLoop(bool loop);
    float volume() const { return volume_; }
    void setVolume(float volume);  // clamped to 0..1
    bool mute() const { return mute_; }
    void setMute(bool mute);
    float pitch() const { return pitch_; }
    void setPitch(float pitch);  // clamped to 0..3; 0 holds the playhead
    float spatialBlend() const { return spatialBlend_; }
    void setSpatialBlend(float blend);  // 0 = 2D, 1 = 3D (OpenAL has no blend: >= 0.5 counts as 3D)
    float minDistance() const { return minDistance_; }
    void setMinDistance(float d);
    float maxDistance() const { return maxDistance_; }
    void setMaxDistance(float d);
    bool playOnAwake = true;  // plays its clip each time it is enabled

    // Playing and not paused (one-shots count).
    bool isPlaying() const;
    // Playback position of the clip in seconds; 0 when stopped.
    float time() const;
    void setTime(float seconds);

    // From the start (or from the time set while stopped); without a clip nothing plays.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    // The clip once more on top of the channel, at volumeScale times its volume; the channel's clip is untouched.
    void PlayOneShot(AudioClipPtr clip, float volumeScale = 1.0f);
    void PlayOneShotObject(AudioClip* clip, float volumeScale);

    // A temporary 3D source object at position that removes itself when the clip has played.
    static void PlayClipAtPoint(AudioClipPtr clip, Vector3 position, float volume = 1.0f);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void bindMembers(ClassBinder<AudioSource>& b);

private:
    friend class AudioSystem;
    struct Voice {
        unsigned id = 0;
        AudioClipPtr clip;  // kept alive while it plays
        float volumeScale = 1;
    };
    void applyGain();
    void applyVoice(const Voice& v);
    void stopVoices();
    bool voicePlaying(const Voice& v) const;
    // Frame step from the mixer: ends of clips, 3D position; true when the temporary object should go.
    bool advance(double seconds);

    AudioClipPtr clip_;
    bool loop_ = false;
    float volume_ = 1;
    bool mute_ = false;
    float pitch_ = 1;
    float spatialBlend_ = 0;
    float minDistance_ = 1;
    float maxDistance_ = 500;

    Voice main_;
    std::vector<Voice> oneShots_;
    bool playing_ = false;  // Play called and not stopped or ended
    bool paused_ = false;
    float startTime_ = 0;    // time set while stopped
    double silentTime_ = 0;  // playhead without a mixer
    bool removeWhenDone_ = false;
    bool registered_ = false;
};

}  // namespace engine
