// The mixer: OpenAL Soft on a loopback device rendered as the frame clock
// advances (headless, deterministic), or on the machine's output device.
// Owns the OpenAL context, the clip buffers and the list of audio sources;
// the engine advances it once per frame after the frame's calls. Main thread
// only. Without OpenAL it still keeps source state on the frame clock, silently.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioOptions.h"
#include "engine/audio/WavWriter.h"

namespace engine {

class AudioSource;
class AudioListener;

class AudioSystem {
public:
    static constexpr int OutputChannels = 2;
    // The mix of a frame is rendered in pieces of at most this many sample frames.
    static constexpr int kMixPieceFrames = 16384;

    explicit AudioSystem(AudioOptions options);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The current engine's mixer, created on first use.
    static AudioSystem& current();

    // The mode actually in use (a missing device falls back to headless).
    AudioMode mode() const { return mode_; }
    bool mixing() const { return context_ != nullptr; }
    int sampleRate() const { return options_.sampleRate; }
    // Frames rendered so far (headless).
    int64_t renderedFrames() const { return rendered_; }

    // One frame of unscaled time: listener and 3D positions, rendering, ends of clips.
    void advance(double seconds);

    // For AudioSource: a voice (0 when none can be had) and the buffer of a clip.
    unsigned acquireVoice();
    void releaseVoice(unsigned voice);
    unsigned bufferFor(const AudioClipPtr& clip);

private:
    friend class AudioSource;
    friend class AudioListener;
    void add(AudioSource* source) { sources_.push_back(source); }
    void remove(AudioSource* source);
    bool openHeadless();
    bool openDevice();
    // A context on the opened device made current, or the device closed.
    bool adoptDevice(void* device, const int* attrs);
    void updateListener();
    void collectBuffers();

    AudioOptions options_;
    AudioMode mode_ = AudioMode::Off;
    void* device_ = nullptr;   // ALCdevice*
    void* context_ = nullptr;  // ALCcontext*
    void (*render_)(void*, void*, int) = nullptr;
    double clock_ = 0;
    int64_t rendered_ = 0;
    std::vector<float> mixBuffer_;
    WavWriter wav_;
    bool wavFullLogged_ = false;
    std::vector<AudioSource*> sources_;  // creation order
    struct Buffer {
        std::weak_ptr<AudioClip> clip;
        uint64_t version;
        unsigned id;
    };
    std::unordered_map<int64_t, Buffer> buffers_;  // by clip instance id
    std::vector<unsigned> retired_;                // buffers to delete once no voice plays them
};

}  // namespace engine
