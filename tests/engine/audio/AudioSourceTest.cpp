/*
 * Drives audio sources in steps of 0.1 s and checks both the state they report and, in many tests,
 * the sound they leave in the mix. Those tests record to a WAV file, end the engine so that the
 * file is closed, and then measure the loudness of each step. Because a clip's length, the
 * playhead and the frame count share one clock, the tests can say exactly which frame holds sound
 * and which is silent.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Transform.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using audiotest::Mix;

namespace {

constexpr double Loud = 0.1;  // RMS of the 0.5-amplitude tone is about 0.25 after centre panning
constexpr double Silent = 1e-4;

// A test that measures sound calls recordTo before it creates any source, because that restarts
// the engine. It calls finish last, because that destroys the engine and leaves earlier source and
// object pointers dangling.
class AudioSourceTest : public testsupport::EngineTest {
protected:
    // Restarts the engine with the mix going to a WAV file, 0.1 s frames.
    void recordTo(const std::string& name) {
        wav_ = (dir_ / name).string();
        startEngine({.step = 0.1, .audio = {.outFile = wav_}});
    }
    // Ends the run (closing the WAV) and reads the mix back.
    Mix finish() {
        engine_.reset();
        return audiotest::readWav(wav_);
    }
    AudioSource* source(const char* name = "Speaker") {
        return engine().createObject(name)->AddComponent<AudioSource>();
    }
    // Loudness of frame k (1-based) of the run.
    static double frameRms(const Mix& mix, int k) { return mix.rms((k - 1) * 0.1, k * 0.1); }

    std::string wav_;
};

TEST_F(AudioSourceTest, ToneIsPlayedPausedResumedAndStoppedOnStateAndInTheMix) {
    recordTo("mix.wav");
    AudioSource* s = source();
    s->setClip(audiotest::tone(1.0f));
    EXPECT_FALSE(s->isPlaying());

    frames(2);  // frames 1-2: nothing plays
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    frames(3);  // frames 3-5: 0.3 s of the tone
    EXPECT_NEAR(s->time(), 0.3f, 0.002f);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    frames(2);  // frames 6-7: paused, the playhead holds
    EXPECT_NEAR(s->time(), 0.3f, 0.002f);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    frames(6);  // frames 8-13: up to 0.9 s
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.9f, 0.002f);
    frames(2);  // frame 14 plays the last 0.1 s; the clip has ended by frame 15
    EXPECT_FALSE(s->isPlaying()) << "a non-looping clip stops when its length has elapsed";
    EXPECT_EQ(s->time(), 0.0f);
    s->Play();  // from the start again
    frames(2);  // frames 16-17
    EXPECT_TRUE(s->isPlaying());
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    frames(2);  // frames 18-19: stopped

    const Mix mix = finish();
    ASSERT_EQ(mix.channels, 2);
    ASSERT_EQ(mix.rate, 48000);
    EXPECT_NEAR(mix.seconds(), 1.9, 1e-9);
    // Character k - 1 stands for frame k. The tone sounds for 3 frames before the pause and 7
    // after it, which uses up the 1.0 s clip, so frame 15 is silent until Play starts it again for
    // frames 16 and 17.
    const std::string expected = "..###..#######.##..";  // per frame: # tone, . silence
    for (int k = 1; k <= 19; ++k) {
        const double rms = frameRms(mix, k);
        if (expected[k - 1] == '#') EXPECT_GT(rms, Loud) << "frame " << k << " should hold the tone";
        else EXPECT_LT(rms, Silent) << "frame " << k << " should be silent";
    }
}

TEST_F(AudioSourceTest, TheSameRunWritesTheSameMix) {
    auto run = [&](const std::string& name) {
        recordTo(name);
        AudioSource* a = source("A");
        a->setClip(audiotest::tone(0.35f, 440));
        // At this pitch the 0.35 s clip lasts about 0.27 s, so it ends in the middle of a frame.
        // Source b has a 44100 Hz clip in a 48000 Hz mix, so the run covers two kinds of rate
        // change.
        a->setPitch(1.3f);  // resampled
        AudioSource* b = source("B");
        b->setClip(audiotest::tone(2.0f, 660, 0.3f, 44100));
        b->setLoop(true);
        frames(1);
        a->Play();
        b->Play();
        frames(7);
        b->setVolume(0.4f);
        frames(5);
        finish();
        return testsupport::readFile(wav_);
    };
    const std::string first = run("first.wav");
    const std::string second = run("second.wav");
    // Guards against two empty or very short files comparing equal. The 13 frames last 1.3 s, and
    // the file has to exceed 44 + 192000 bytes.
    ASSERT_GT(first.size(), 44u + 48000u * 4);
    // Compared with == inside EXPECT_TRUE because EXPECT_EQ would print both binary files on
    // failure.
    EXPECT_TRUE(first == second) << "two identical runs mixed differently";
}

TEST_F(AudioSourceTest, LoopVolumeMuteAndSeveralSourcesPerObject) {
    recordTo("mix.wav");
    GameObject* go = engine().createObject("Band");
    auto* looped = go->AddComponent<AudioSource>();
    auto* quiet = go->AddComponent<AudioSource>();
    auto* muted = go->AddComponent<AudioSource>();
    // A quarter of a second holds exactly 110 cycles of 440 Hz, so the loop joins without a jump.
    // Frame 3, used below as the reference level, spans the first join at 0.25 s.
    looped->setClip(audiotest::tone(0.25f));
    looped->setLoop(true);
    quiet->setClip(audiotest::tone(1.0f, 880));
    quiet->setVolume(0.5f);
    muted->setClip(audiotest::tone(1.0f, 220));
    muted->setMute(true);

    looped->Play();
    frames(6);  // frames 1-6: the 0.25 s loop alone, well past its length
    EXPECT_TRUE(looped->isPlaying());
    looped->Stop();
    quiet->Play();
    frames(2);  // frames 7-8: the half-volume tone alone
    quiet->Stop();
    muted->Play();
    frames(2);  // frames 9-10: muted, still playing
    EXPECT_TRUE(muted->isPlaying());
    looped->setVolume(1);
    looped->Play();
    quiet->Play();
    frames(1);  // frame 11: two sources of one object together

    const Mix mix = finish();
    for (int k = 1; k <= 6; ++k) EXPECT_GT(frameRms(mix, k), Loud) << "loop, frame " << k;
    const double full = frameRms(mix, 3);
    EXPECT_NEAR(frameRms(mix, 7) / full, 0.5, 0.02) << "volume 0.5 halves the level";
    EXPECT_LT(frameRms(mix, 9), Silent);
    EXPECT_LT(frameRms(mix, 10), Silent);
    // Different frequencies add in power: sqrt(1 + 0.25) of one.
    EXPECT_NEAR(frameRms(mix, 11) / full, std::sqrt(1.25), 0.05);
}

TEST_F(AudioSourceTest, PooledSourcesBecomeIdleAndEmptyPlayIsSafe) {
    AudioSource* empty = source("Empty");
    empty->Play();  // no clip: silent and idle
    EXPECT_FALSE(empty->isPlaying());
    // Has to come before the null one-shot, which does write a warning.
    EXPECT_TRUE(log_.entries().empty());
    empty->PlayOneShot(nullptr);  // warns, like the null clip it is
    EXPECT_FALSE(empty->isPlaying());

    std::vector<AudioSource*> pool;
    for (int i = 0; i < 3; ++i) {
        pool.push_back(source("Pool"));
        // The clips last 0.15, 0.25 and 0.35 s. After 0.2 s only the first has ended, and after
        // 0.4 s all three have.
        pool.back()->setClip(audiotest::tone(0.15f + 0.1f * i));
        pool.back()->Play();
    }
    frames(2);  // 0.2 s
    EXPECT_FALSE(pool[0]->isPlaying());
    EXPECT_TRUE(pool[1]->isPlaying());
    EXPECT_TRUE(pool[2]->isPlaying());
    frames(2);  // 0.4 s
    for (auto* s : pool) EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(log_.lines(LogLevel::Error).empty());
}

TEST_F(AudioSourceTest, OneShotsLayerOnTheChannelAndEnd) {
    recordTo("mix.wav");
    AudioSource* s = source();
    auto music = audiotest::tone(1.0f, 440);
    s->setClip(music);
    // The one-shot fills frames 1 and 2 exactly. Play is never called for the music clip, so
    // silence in frame 3 also shows that the one-shot did not start it.
    s->PlayOneShot(audiotest::tone(0.2f, 990), 1.0f);
    EXPECT_TRUE(s->isPlaying()) << "a one-shot counts as playing";
    EXPECT_EQ(s->clip(), music.get()) << "a one-shot leaves the channel's clip alone";
    frames(3);
    EXPECT_FALSE(s->isPlaying());
    const Mix mix = finish();
    EXPECT_GT(frameRms(mix, 1), Loud);
    EXPECT_GT(frameRms(mix, 2), Loud);
    EXPECT_LT(frameRms(mix, 3), Silent);
}

TEST_F(AudioSourceTest, ClipAtPointRemovesItsObjectAtClipEndEvenAtTimeScaleZero) {
    recordTo("mix.wav");
    auto* listener = engine().createObject("Ears")->AddComponent<AudioListener>();
    listener->transform()->setPosition({0, 0, 0});
    // Game time stands still at scale 0, so the temporary object can go away only if its end is
    // measured by time that ignores the scale. The 0.3 s clip is still there after two frames and
    // gone after four.
    Time::setTimeScale(0);
    AudioSource::PlayClipAtPoint(audiotest::tone(0.3f), {2, 0, 0}, 1.0f);
    ASSERT_NE(GameObject::Find("One shot audio"), nullptr);
    frames(2);
    EXPECT_NE(GameObject::Find("One shot audio"), nullptr);
    frames(2);
    EXPECT_EQ(GameObject::Find("One shot audio"), nullptr) << "the temporary source removes itself";

    const Mix mix = finish();
    // Placed to the right of the listener: louder on the right channel.
    double left = 0, right = 0;
    // Samples alternate left and right, so the loop steps by two over the first 0.3 s, about 14400
    // pairs. It relies on a stereo mix at 48000 Hz; the four frames recorded hold 19200 pairs,
    // enough for every index.
    for (size_t i = 0; i + 1 < size_t(0.3 * 48000) * 2; i += 2) {
        left += mix.samples[i] * mix.samples[i];
        right += mix.samples[i + 1] * mix.samples[i + 1];
    }
    // The sums are of squares, so a factor of 2 here means about 1.41 times the amplitude.
    EXPECT_GT(right, 2 * left);
    EXPECT_GT(right, 0);
    EXPECT_LT(frameRms(mix, 4), Silent);
}

TEST_F(AudioSourceTest, DestroyedClipsAndSourcesStopCleanly) {
    AudioSource* s = source();
    auto clip = audiotest::tone(1.0f);
    s->setClip(clip);
    s->Play();
    frames(1);
    // The test still holds its own pointer to the clip, yet the source has to report null and
    // stop: destroying a clip ends its use however many pointers remain.
    clip->Destroy();
    frames(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->clip(), nullptr);

    AudioSource* other = source("Other");
    other->setClip(audiotest::tone(1.0f));
    other->Play();
    engine().destroyImmediate(other->gameObject());
    // No value is checked here. These frames would reach the destroyed source if the mixer still
    // held it, so the test passes by getting through them.
    frames(2);  // the mixer no longer knows the source
    SUCCEED();
}

TEST_F(AudioSourceTest, SourcesFromSceneDataPlayOnEnable) {
    engine().instantiateSceneData(nlohmann::json::parse(R"({"objects": [
        {"name": "Radio", "components": [{"type": "Engine.AudioSource",
            "fields": {"loop": true, "volume": 0.25, "pitch": 1.5, "mute": false, "playOnAwake": false}}]}]})"));
    auto* s = GameObject::Find("Radio")->GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->loop());
    EXPECT_FLOAT_EQ(s->volume(), 0.25f);
    EXPECT_FLOAT_EQ(s->pitch(), 1.5f);
    s->setClip(audiotest::tone(0.5f));
    // The scene data left this flag off. It is set before the object is switched off and on, so
    // that becoming active again is what starts the clip.
    s->playOnAwake = true;
    s->gameObject()->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    s->gameObject()->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    s->setEnabled(false);
    EXPECT_FALSE(s->isPlaying()) << "a disabled source stops";
    s->Play();
    s->PlayOneShot(audiotest::tone(0.1f));
    EXPECT_FALSE(s->isPlaying());
    // Play and PlayOneShot on the disabled source warn once each.
    EXPECT_EQ(log_.count(LogLevel::Warning, "Can not play a disabled audio source"), 2u);
}

}  // namespace
