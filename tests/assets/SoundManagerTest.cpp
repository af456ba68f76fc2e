/*
 * Checks music, effect channels, fades and stored volumes of SoundManager on an engine that
 * advances in steps of 0.1 s, so volumes and clip ends can be worked out frame by frame. Most
 * tests replace the clip loader with a map of generated tones and count its calls. The manager
 * reads its stored volumes in its first frame, so settings have to be written before that frame
 * and checks come after it. One test reads the sound back from the written mix, and the last one
 * takes its clip from a real bundle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "assets/ResourceManager.h"
#include "assets/SoundManager.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Transform.h"
#include "util/Util.h"
#include "tests/support/ShellTest.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using GameWork::SoundManager;

namespace {

// Runs the manager on tones made in memory, so no bundle or sound file is needed.
class SoundManagerTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        startEngine({.step = 0.1});
        // Clips by "bundle/asset"; loads are counted to see the cache at work.
        SoundManager::SetClipLoader([this](const std::string& ab, const std::string& asset) -> AudioClipPtr {
            ++loads_;
            auto it = library_.find(ab + "/" + asset);
            return it == library_.end() ? nullptr : it->second;
        });
        // The lengths matter to the tests: the click ends within three frames, while the other two
        // outlast the frames run on them.
        library_["sound/bgm"] = audiotest::tone(4.0f, 330);
        library_["sound/click"] = audiotest::tone(0.25f, 880);
        library_["sound/long"] = audiotest::tone(3.0f, 550);
    }
    void TearDown() override {
        SoundManager::SetClipLoader({});
        EngineTest::TearDown();
    }
    SoundManager* manager() {
        SoundManager* m = SoundManager::Instance();
        frames(1);  // before the first frame: channel and stored volumes
        return m;
    }
    // Lists the sources on the manager's object with the music channel at index 0 and effect
    // channels from 1 on.
    std::vector<AudioSource*> channels(SoundManager* m) { return m->gameObject()->GetComponents<AudioSource>(); }

    std::map<std::string, AudioClipPtr> library_;
    // Counts each call of the loader, including those that find no clip.
    int loads_ = 0;
};

TEST_F(SoundManagerTest, VolumesReadOneFromAnEmptyStoreAndPersist) {
    SoundManager* m = manager();
    EXPECT_FLOAT_EQ(m->bgVol, 1.0f) << "not the construction value 0.5";
    EXPECT_FLOAT_EQ(m->effectVol, 1.0f);
    ASSERT_NE(m->musicChannel(), nullptr);
    EXPECT_EQ(channels(m).size(), 1u);

    m->setBgVol(0.25f);
    m->setEffectVol(0.75f);
    EXPECT_FLOAT_EQ(m->musicChannel()->volume(), 0.25f);
    m->bgVol = 0.9f;  // a direct write is neither stored nor applied
    EXPECT_FLOAT_EQ(m->musicChannel()->volume(), 0.25f);

    // The stored settings outlive the engine, so restarting it within a test stands for a second
    // run of the program.
    startEngine({.step = 0.1});  // the next run reads what was stored
    SoundManager* again = manager();
    EXPECT_FLOAT_EQ(again->bgVol, 0.25f);
    EXPECT_FLOAT_EQ(again->effectVol, 0.75f);
    EXPECT_FLOAT_EQ(again->musicChannel()->volume(), 1.0f) << "the music channel's own volume is not touched";
}

TEST_F(SoundManagerTest, StoredVolumesOutsideZeroToOneAreBroughtIntoRange) {
    const struct {
        float stored, used;
    } rows[] = {{7.5f, 1.0f},
                {-2.0f, 0.0f},
                {std::numeric_limits<float>::infinity(), 1.0f},
                {-std::numeric_limits<float>::infinity(), 0.0f},
                {std::nanf(""), 1.0f},
                {0.0f, 0.0f},
                {1e-30f, 1e-30f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored);
        // Each row needs a fresh engine, because a manager takes the stored values over in its
        // first frame. The values are therefore written before manager() is called.
        startEngine({.step = 0.1});
        engine().settings().SetFloat("Sound_BgVolume", row.stored);
        engine().settings().SetFloat("Sound_EffectVolume", row.stored);
        SoundManager* m = manager();
        // The comparison is relative to the size of the numbers, so 1e-30 and 0 count as
        // different: a tiny stored volume must be kept, not turned into 0.
        EXPECT_FLOAT_EQ(m->bgVol, row.used);
        EXPECT_FLOAT_EQ(m->effectVol, row.used);
    }
}

TEST_F(SoundManagerTest, MusicKeepsPlayingUntilSwitchedOffAndMissingClipsAreLogged) {
    SoundManager* m = manager();
    m->setBgVol(0.6f);
    m->PlayBgsound("sound", "bgm", true);
    AudioSource* bg = m->musicChannel();
    EXPECT_TRUE(bg->isPlaying());
    EXPECT_TRUE(bg->loop());
    EXPECT_FLOAT_EQ(bg->volume(), 0.6f);
    EXPECT_EQ(bg->clip(), library_["sound/bgm"].get());

    m->PlayBgsound("sound", "long", true);  // music is set up: nothing changes
    EXPECT_EQ(bg->clip(), library_["sound/bgm"].get());
    m->PauseBgSound();
    EXPECT_FALSE(bg->isPlaying());
    m->UnPauseBgSound();
    EXPECT_TRUE(bg->isPlaying());

    // With false the names do not matter: the music stops and the channel drops its clip. Only
    // then can a later call set up other music.
    m->PlayBgsound("sound", "long", false);
    EXPECT_FALSE(bg->isPlaying());
    EXPECT_EQ(bg->clip(), nullptr);

    m->PlayBgsound("sound", "missing", true);
    EXPECT_TRUE(log_.contains(LogLevel::Error, "音效未能读取到:sound_missing"));
    EXPECT_FALSE(bg->isPlaying());
    // From here the loader runs twice: once for the clip that is still missing and once for the
    // first click. The second click comes from the cache.
    const int before = loads_;
    m->PlayBgsound("sound", "missing", true);
    EXPECT_EQ(loads_, before + 1) << "a failed load is not cached";
    m->LoadAudioClip("sound", "click");
    m->LoadAudioClip("sound", "click");
    EXPECT_EQ(loads_, before + 2) << "a loaded clip is";
    log_.clear();
}

TEST_F(SoundManagerTest, MusicFadeStopsExactlyAtItsTarget) {
    SoundManager* m = manager();
    m->PlayBgsound("sound", "bgm", true);
    AudioSource* bg = m->musicChannel();
    // The arguments are start, target and change per second. From 1 the volume is 0.95 after one
    // frame and 0.4 after twelve, and it reaches 0.3 at about the fourteenth. The fifteenth frame
    // would give 0.25 if the fade did not stop at its target.
    m->GradualChangeBgmVolume(1, 0.3f, 0.5f);  // -0.05 per 0.1 s frame
    frames(1);
    EXPECT_NEAR(bg->volume(), 0.95f, 1e-5f);
    frames(11);
    EXPECT_NEAR(bg->volume(), 0.4f, 1e-4f);
    frames(3);
    EXPECT_EQ(bg->volume(), 0.3f) << "exactly the target";
    m->setBgVol(0.8f);
    frames(3);
    EXPECT_FLOAT_EQ(bg->volume(), 0.8f) << "the finished fade does not override a later write";
    EXPECT_FLOAT_EQ(m->bgVol, 0.8f);

    m->GradualChangeBgmVolume(0.2f, 0.5f, 1);  // upwards
    // The start value applies at once, before a frame has run. The way up to 0.5 then takes about
    // three frames of 0.1.
    EXPECT_FLOAT_EQ(bg->volume(), 0.2f);
    frames(5);
    EXPECT_EQ(bg->volume(), 0.5f);
}

TEST_F(SoundManagerTest, EffectVolumeZeroSilencesEffectsOnly) {
    SoundManager* m = manager();
    m->PlayBgsound("sound", "bgm", true);
    m->setEffectVol(0);
    m->Play("sound", "click", false);
    m->PlayAtPosition("sound", "click", {1, 2, 0});
    // At volume 0 no channel is made at all, rather than one that plays silently.
    EXPECT_EQ(m->effectChannelCount(), 0u);
    EXPECT_EQ(GameObject::Find("One shot audio"), nullptr);
    EXPECT_TRUE(m->musicChannel()->isPlaying());

    m->setEffectVol(0.5f);
    m->PlayAtPosition("sound", "click", {1, 2, 0});
    ASSERT_NE(GameObject::Find("One shot audio"), nullptr);
    EXPECT_EQ(m->effectChannelCount(), 0u) << "one-shots at a point bypass the pool";
    m->PlayAtPosition("sound", "", {0, 0, 0});
    m->PlayAtPosition("sound", "nope", {0, 0, 0});
    EXPECT_EQ(log_.count(LogLevel::Error, "音效未能读取到:sound_nope"), 1u);
    // The 0.25 s click is over within three frames; by the fourth its temporary object has to be
    // gone as well.
    frames(4);
    EXPECT_EQ(GameObject::Find("One shot audio"), nullptr);
    log_.clear();
}

TEST_F(SoundManagerTest, PoolGrowsWhileBusyAndReusesTheFirstIdleChannel) {
    SoundManager* m = manager();
    // All three start in the same frame, so no channel is idle yet and each call has to add one.
    for (int i = 0; i < 3; ++i) m->Play("sound", "click", false);
    EXPECT_EQ(m->effectChannelCount(), 3u);
    std::vector<AudioSource*> pool = channels(m);
    ASSERT_EQ(pool.size(), 4u);  // music first, then the effects
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(pool[i]->isPlaying());
    frames(3);  // the 0.25 s clips have ended
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(pool[i]->isPlaying());
    // Channels 1 to 3 are idle and the search takes the lowest, so the count stays at 3 and
    // channel 1 becomes the looping one.
    m->Play("sound", "long", true);
    EXPECT_EQ(m->effectChannelCount(), 3u);
    EXPECT_TRUE(pool[1]->isPlaying());
    EXPECT_TRUE(pool[1]->loop());
    EXPECT_FALSE(pool[2]->isPlaying());

    // A clip that fails to load leaves an idle channel that the next Play takes again.
    m->Play("sound", "nope", false);
    EXPECT_FALSE(pool[2]->isPlaying());
    EXPECT_TRUE(log_.lines(LogLevel::Error).empty()) << "Play logs nothing for a missing clip";
    // Channel 1 is still busy, so the search ends at channel 2 again, the one the failed clip left
    // idle.
    m->Play("sound", "click", false);
    EXPECT_EQ(pool[2]->clip(), library_["sound/click"].get());
}

TEST_F(SoundManagerTest, StopTakesTheFirstChannelOfTheClipAndFadesOnePerFrame) {
    SoundManager* m = manager();
    m->Play("sound", "long", false);  // channel 1
    m->Play("sound", "long", false);  // channel 2
    std::vector<AudioSource*> pool = channels(m);
    ASSERT_EQ(pool.size(), 3u);
    m->Stop("sound", "long", 0);
    EXPECT_FALSE(pool[1]->isPlaying());
    EXPECT_TRUE(pool[2]->isPlaying()) << "only the first channel holding the clip is stopped";
    // Stop looks for the channel by its clip and not by whether it is playing. A stopped channel
    // keeps its clip, so it hides the second one from this call.
    m->Stop("sound", "long", 0);  // the first is idle now, and still the one taken
    EXPECT_TRUE(pool[2]->isPlaying());
    m->Stop("sound", "never", 0);  // no channel has it: nothing happens
    EXPECT_TRUE(pool[2]->isPlaying());

    // Two fading stops in one frame: the one that finishes ends the walk.
    for (auto* c : pool) c->Stop();
    m->Play("sound", "long", true);  // channel 1
    m->Play("sound", "bgm", true);   // channel 2
    // The last argument is the volume lost per second and 0 stops at once. At 10 a frame takes
    // away 1.0, so this channel is finished in the first frame; the other loses only 0.1 a frame.
    m->Stop("sound", "long", 10);    // below 0.05 in the first frame
    m->Stop("sound", "bgm", 1);
    frames(1);
    EXPECT_FALSE(pool[1]->isPlaying());
    EXPECT_EQ(pool[1]->volume(), 0.0f);
    EXPECT_FLOAT_EQ(pool[2]->volume(), 1.0f) << "not lowered in the frame the first one finished";
    frames(1);
    EXPECT_NEAR(pool[2]->volume(), 0.9f, 1e-5f);
    // Nine more steps of 0.1 bring 0.9 down to about 0, under the limit of 0.05 where the channel
    // is stopped.
    frames(9);
    EXPECT_FALSE(pool[2]->isPlaying());
}

TEST_F(SoundManagerTest, TheMixHoldsTheMusicAndItsFade) {
    const std::string wav = (dir_ / "music.wav").string();
    startEngine({.step = 0.1, .audio = {.outFile = wav}});
    SoundManager* m = manager();  // frame 1: silence
    m->PlayBgsound("sound", "bgm", true);
    frames(5);  // frames 2-6 at full music volume
    m->GradualChangeBgmVolume(1, 0, 1);
    frames(12);  // frames 7-18: down to 0 over a second, then silent
    EXPECT_EQ(m->musicChannel()->volume(), 0.0f);
    // A music fade to 0 only lowers the volume. The channel keeps playing, unlike an effect faded
    // out by Stop.
    EXPECT_TRUE(m->musicChannel()->isPlaying());
    // The engine has to be gone before the file is read, so that the recording is finished.
    engine_.reset();
    const audiotest::Mix mix = audiotest::readWav(wav);
    // Frame k covers the time from (k - 1) * 0.1 to k * 0.1 s. Later frames are divided by a frame
    // at full volume, so the tone's own loudness drops out.
    auto frameRms = [&](int k) { return mix.rms((k - 1) * 0.1, k * 0.1); };
    EXPECT_LT(frameRms(1), 1e-4);
    const double full = frameRms(4);
    EXPECT_GT(full, 0.1);
    EXPECT_NEAR(frameRms(9) / full, 0.7, 0.03);  // 1 - 3 steps of 0.1
    // Frame 13 is the seventh of the fade, which leaves 1 - 7 * 0.1 = 0.3.
    EXPECT_NEAR(frameRms(13) / full, 0.3, 0.03);
    EXPECT_LT(frameRms(18), 1e-4);
}

// Without a loader of its own the manager takes clips from the bundles.
class SoundFromBundlesTest : public testsupport::ShellTest {};

TEST_F(SoundFromBundlesTest, MusicComesFromABundleThroughTheResourceManager) {
    const std::string data = GameWork::Util::DataPath();
    // Finishes a bundle and writes it under the given name in the data folder.
    auto put = [&](const std::string& file, engine::BundleWriter& w) {
        const auto bytes = w.Finish();
        testsupport::writeFile(data + file, std::string(bytes.begin(), bytes.end()));
    };
    engine::BundleWriter sound("sound.unity3d");
    std::string e;
    const auto bgm = audiotest::tone(2.0f, 330);
    // The clip is stored as an encoded mono WAV at 48000 Hz. Two seconds of it give the 96000
    // samples expected after loading.
    ASSERT_TRUE(
        sound.Add({"bgm", "AudioClip"}, audiotest::encode(bgm->data(), 1, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT), e));
    put("sound.unity3d", sound);
    engine::AssetBundleManifest m;
    m.setBundles({{"sound.unity3d", {}}});
    engine::BundleWriter manifest("data.manifest");
    ASSERT_TRUE(manifest.Add({engine::AssetBundleManifest::kManifestName, engine::AssetBundleManifest::kAssetType},
                             m.Encode(), e));
    put("data.manifest", manifest);
    // Both files are in place by now; the manifest lists the sound bundle without dependencies.
    GameWork::ResourceManager::Instance()->Initialize("data.manifest");

    SoundManager* sm = SoundManager::Instance();
    frames(1);
    sm->PlayBgsound("sound", "bgm", true);
    AudioSource* bg = sm->musicChannel();
    ASSERT_NE(bg->clip(), nullptr) << "the clip came through the bundle";
    EXPECT_EQ(bg->clip()->samples(), 96000);
    EXPECT_TRUE(bg->isPlaying());
    frames(2);
    EXPECT_NEAR(bg->time(), 0.2f, 0.002f);
}

}  // namespace
