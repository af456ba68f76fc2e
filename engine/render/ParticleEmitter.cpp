/*
 * Simulates particles on the CPU and turns them into quads. Update passes the frame time to
 * Simulate, which ages and moves the living particles, removes expired ones, then turns rate into
 * whole births through Emit. Births share one random generator, so for a given seed the sequence
 * of births decides the picture. drawInfo chooses the material and texture, and appendGeometry
 * writes four vertices and six indices for each particle.
 */
#include "engine/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/reflect/ClassDB.h"
#include "engine/render/ColorHex.h"

namespace engine {

// Seeded at the first birth, so a seed set after the component was added counts.
void ParticleEmitter::ensureSeeded() {
    // Without this return a fixed seed would restart the sequence at each Emit, and every burst
    // would repeat the same births.
    if (seeded_) return;
    random_.reseed(seed ? seed : Random::NextSeed());
    seeded_ = true;
}

void ParticleEmitter::Awake() {
    if (playOnAwake) Play();
}

void ParticleEmitter::Play() { playing_ = true; }

void ParticleEmitter::Stop() {
    playing_ = false;
    // Drops the saved fraction of a birth, so a later Play counts from zero.
    pending_ = 0;
}

void ParticleEmitter::Clear() {
    particles_.clear();
    pending_ = 0;
}

void ParticleEmitter::Emit(int n) {
    ensureSeeded();
    const Vector3 origin = transform()->position();
    const float len = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // Only the angle in the XY plane counts: the length of direction does not scale speed and its
    // z is ignored. A zero direction falls back to straight up.
    const float base = len > 0 ? std::atan2(direction.y, direction.x) : float(M_PI / 2);
    // Spread is the full angle, so half of it in radians is spread * pi / 360: 90 gives about
    // 0.785, which is 45 degrees to either side.
    const float half = spread * float(M_PI) / 360.0f;
    // Scene data may ask for anything; memory stays bounded.
    const int cap = std::clamp(maxParticles, 0, kParticleCeiling);
    // Births beyond the cap are dropped, not queued; n of zero or less emits nothing.
    for (int i = 0; i < n && int(particles_.size()) < cap; ++i) {
        Particle p;
        p.position =
            origin + Vector3{random_.range(-0.5f, 0.5f) * shapeSize.x, random_.range(-0.5f, 0.5f) * shapeSize.y, 0};
        // Drawn after the position's random values; another order would change the picture a given
        // seed produces.
        const float a = base + random_.range(-half, half);
        p.velocity = {std::cos(a) * speed, std::sin(a) * speed, 0};
        p.age = 0;
        // Keeps life above zero, because appendGeometry divides age by it.
        p.life = std::max(lifetime, 1e-3f);
        particles_.push_back(p);
    }
}

void ParticleEmitter::Simulate(float dt) {
    if (dt <= 0) return;
    for (auto& p : particles_) {
        p.age += dt;
        // Velocity changes first and the position uses the new value: from rest, gravity -10 with
        // dt 0.1 gives velocity -1 and a move of -0.1.
        p.velocity = p.velocity + gravity * dt;
        p.position = p.position + p.velocity * dt;
    }
    // Removing before emitting frees room under the cap within the same step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    if (playing_ && rate > 0) {
        // The fraction carries over: rate 10 with dt 0.016 adds 0.16 a step, so the first birth
        // comes on the seventh step (1.12) and leaves 0.12. The upper bound keeps the conversion
        // to int in range.
        pending_ = std::min(pending_ + rate * dt, float(kParticleCeiling));
        const int n = int(pending_);
        pending_ -= float(n);
        Emit(n);
    }
}

void ParticleEmitter::Update() { Simulate(Engine::current().time().deltaTime); }

bool ParticleEmitter::drawInfo(const Material*& material, TextureRef& texture) const {
    if (particles_.empty()) return false;
    // The emitter's own copy wins over the shared material, and the default sprite material serves
    // when neither is set.
    const Material* m = own_ ? own_.get() : shared_ ? shared_.get() : Material::DefaultSprite().get();
    if (!m || m->isDestroyed() || !m->shader()) return false;
    material = m;
    if (sprite && sprite->texture && !sprite->texture->isDestroyed()) texture = TextureRef(sprite->texture);
    else texture = TextureRef(Texture::whiteTexture());
    return true;
}

void ParticleEmitter::appendGeometry(std::vector<Vertex>& verts, std::vector<uint32_t>& indices) const {
    Vector4 uv{0, 0, 1, 1};
    if (sprite && sprite->texture) uv = sprite->outerUV();
    const float end = endSize < 0 ? size : endSize;
    for (const Particle& p : particles_) {
        const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
        // Half the side of the quad: size 0.2 shrinking to 0 gives 0.05 at half of life.
        const float h = (size + (end - size) * t) * 0.5f;
        const uint32_t c = Color::Lerp(startColor, endColor, t).toColor32().packed();
        // The buffers may already hold other geometry, so indices are offset by the vertex count
        // before this quad: with 8 vertices present they are 8, 9, 10, 8, 10, 11.
        const auto base = static_cast<uint32_t>(verts.size());
        verts.push_back({{p.position.x - h, p.position.y - h, p.position.z}, c, {uv.x, uv.y}});
        verts.push_back({{p.position.x + h, p.position.y - h, p.position.z}, c, {uv.z, uv.y}});
        verts.push_back({{p.position.x + h, p.position.y + h, p.position.z}, c, {uv.z, uv.w}});
        verts.push_back({{p.position.x - h, p.position.y + h, p.position.z}, c, {uv.x, uv.w}});
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
    }
}

std::string ParticleEmitter::startColorHex() const { return colorToHex(startColor); }
void ParticleEmitter::setStartColorHex(std::string hex) { colorFromHex(hex, startColor); }
std::string ParticleEmitter::endColorHex() const { return colorToHex(endColor); }
void ParticleEmitter::setEndColorHex(std::string hex) { colorFromHex(hex, endColor); }

void ParticleEmitter::bindMembers(ClassBinder<ParticleEmitter>& b) {
    b.field("rate", &ParticleEmitter::rate)
        .doc("Particles born a second while playing.")
        .property("startColor", &ParticleEmitter::startColorHex, &ParticleEmitter::setStartColorHex)
        .doc("Particle colour at birth, as \"#rrggbb\" or \"#rrggbbaa\".")
        .property("endColor", &ParticleEmitter::endColorHex, &ParticleEmitter::setEndColorHex)
        .doc("Particle colour at the end of life, as \"#rrggbb\" or \"#rrggbbaa\".")
        .field("lifetime", &ParticleEmitter::lifetime)
        .doc("Seconds a particle lives.")
        .field("speed", &ParticleEmitter::speed)
        .doc("Start speed in world units a second.")
        .field("size", &ParticleEmitter::size)
        .doc("Start size in world units.")
        .field("endSize", &ParticleEmitter::endSize)
        .doc("Size at the end of life; below 0 the start size.")
        .field("spread", &ParticleEmitter::spread)
        .doc("Degrees around direction, in the XY plane.")
        .field("gravity", &ParticleEmitter::gravity)
        .doc("Acceleration in world units a second squared.")
        .field("direction", &ParticleEmitter::direction)
        .doc("The mean direction particles fly in.")
        .field("shapeSize", &ParticleEmitter::shapeSize)
        .doc("The box around the object that particles are born in.")
        .field("maxParticles", &ParticleEmitter::maxParticles)
        .doc("Most particles alive at once.")
        .field("seed", &ParticleEmitter::seed)
        .doc("Seed of the emitter's random numbers; 0 takes one at start.")
        .field("playOnAwake", &ParticleEmitter::playOnAwake)
        .doc("Whether the emitter plays when the object starts.")
        .method("Play", &ParticleEmitter::Play)
        .doc("Starts emitting.")
        .method("Stop", &ParticleEmitter::Stop)
        .doc("Stops emitting; living particles fly on.")
        .method("Clear", &ParticleEmitter::Clear)
        .doc("Removes every living particle.");
}

NH_REGISTER_CLASS(ParticleEmitter, "Engine.ParticleEmitter", Behaviour);

}  // namespace engine
