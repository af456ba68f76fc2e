/*
 * Checks particle emitters by count, by picture and by vertex data. A helper adds an emitter with
 * fixed settings to the engine; the tests then override fields and move time on through frames()
 * or a direct Simulate call. Counts follow from rate, lifetime and cap, and settings carry over
 * from one step of a test to the next.
 */
#include <gtest/gtest.h>

#include "engine/render/ParticleEmitter.h"
#include "tests/render/RenderTestSupport.h"

using namespace engine;
using rendertest::RenderTest;

namespace {

ParticleEmitter* emitter(Engine& e, uint32_t seed) {
    GameObject* go = e.createObject("snow");
    auto* p = go->AddComponent<ParticleEmitter>();
    p->seed = seed;
    p->rate = 20;
    p->lifetime = 1;
    p->speed = 2;
    p->spread = 90;
    p->direction = {0, -1, 0};
    p->shapeSize = {4, 0};
    p->size = 0.5f;
    return p;
}

}  // namespace

TEST_F(RenderTest, ParticlesFollowRateLifetimeAndStopClear) {
    auto* p = emitter(engine(), 7);
    EXPECT_TRUE(p->isPlaying());
    frames(5);  // 0.5 s at 20 a second
    EXPECT_EQ(p->particleCount(), 10);
    frames(10);  // a second more: the first ones have died, as many are born
    EXPECT_EQ(p->particleCount(), 20);
    p->Stop();
    EXPECT_FALSE(p->isPlaying());
    // Stop ends births only: the ten born in the last half second before it are still within their
    // one-second lifetime, and the six frames after these outlast them.
    frames(5);
    EXPECT_EQ(p->particleCount(), 10);
    frames(6);
    EXPECT_EQ(p->particleCount(), 0);
    p->Emit(5);
    EXPECT_EQ(p->particleCount(), 5);
    p->Clear();
    EXPECT_EQ(p->particleCount(), 0);
    p->maxParticles = 3;
    p->Emit(10);
    EXPECT_EQ(p->particleCount(), 3);
    // Whatever scene data asks for, the count stays bounded.
    p->Clear();
    p->maxParticles = 2000000000;
    // At 0.1 s a frame this asks for about 1e29 births, more than a 64-bit integer holds.
    p->rate = 1e30f;
    p->lifetime = 100;
    p->Play();
    frames(2);
    EXPECT_EQ(p->particleCount(), ParticleEmitter::kParticleCeiling);
    // A step of a day: births up to the cap, not rate times the step.
    p->Clear();
    p->maxParticles = 1000;
    p->rate = 50;
    // The lifetime is still 100, so 50 a second would keep about 5000 alive; the cap of 1000
    // decides.
    p->Simulate(86400);
    EXPECT_EQ(p->particleCount(), 1000);
}

TEST_F(RenderTest, ParticlesWithTheSameSeedDrawTheSamePicture) {
    auto picture = [&](uint32_t seed) {
        startEngine({});
        renderer().attach(engine());
        makeCamera(4, {0, 0, -10}, {0, 0, 0, 1});
        auto* p = emitter(engine(), seed);
        p->gravity = {0, -3, 0};
        p->startColor = {1, 1, 1, 1};
        p->endColor = {0, 0.5f, 1, 0};
        frames(8);
        return renderer().ReadImage(nullptr);
    };
    const Image a = picture(42), b = picture(42), c = picture(43);
    EXPECT_TRUE(a.pixels == b.pixels);
    EXPECT_FALSE(a.pixels == c.pixels);
    // Something was drawn.
    size_t lit = 0;
    for (auto px : a.pixels) lit += px.r > 0;
    EXPECT_GT(lit, 100u);
}

TEST_F(RenderTest, GravityAndColourOverLifeApply) {
    auto* p = emitter(engine(), 3);
    // Stopped, and with no speed or area, the emitter holds just the one particle emitted below,
    // moved by gravity alone.
    p->Stop();
    p->speed = 0;
    p->shapeSize = {0, 0};
    p->gravity = {0, -10, 0};
    p->startColor = {1, 0, 0, 1};
    p->endColor = {0, 0, 1, 1};
    p->Emit(1);
    // The half second is taken as one step, with velocity updated first; moving the particle
    // before that would leave y at 0.
    p->Simulate(0.5f);
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    p->appendGeometry(v, idx);
    ASSERT_EQ(v.size(), 4u);
    // Semi-implicit Euler: v = -5 after the step, y = -2.5.
    EXPECT_NEAR((v[0].position.y + v[2].position.y) / 2, -2.5f, 1e-4);
    const Color32 mid = Color::Lerp({1, 0, 0, 1}, {0, 0, 1, 1}, 0.5f).toColor32();
    EXPECT_EQ(v[0].color, mid.packed());
}
