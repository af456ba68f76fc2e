// A small particle emitter: particles born at a rate inside a box around the
// object, flying at a speed within a spread of directions, pulled by
// gravity, sized and coloured over their life, drawn as camera-facing quads
// of a sprite (or white squares). The simulation steps with the scaled frame
// time and its own seeded generator, so a run with the same seed and steps
// is the same picture. Particles live in world space.
#pragma once

#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/math/Random.h"
#include "engine/render/RendererComponent.h"

namespace engine {

class ParticleEmitter : public RendererComponent {
public:
    float rate = 10;     // particles a second while playing
    float lifetime = 2;  // seconds
    float speed = 1;     // world units a second
    float size = 0.2f;   // start size, world units
    float endSize = -1;  // size at the end of life; below 0: same as size
    Color startColor = Color::white();
    Color endColor = Color::white();  // colour at the end of life (blended linearly)
    Vector3 gravity{0, 0, 0};         // world units a second squared
    Vector3 direction{0, 1, 0};
    float spread = 0;         // degrees around direction, in the XY plane
    Vector2 shapeSize{0, 0};  // box of birth positions around the object
    int maxParticles = 1000;  // at most kParticleCeiling whatever is set
    static constexpr int kParticleCeiling = 100000;
    uint32_t seed = 0;  // 0: taken from the process random source at Awake
    bool playOnAwake = true;
    SpritePtr sprite;

    void Play();
    void Stop();   // no new particles; living ones finish
    void Clear();  // removes every particle
    bool isPlaying() const { return playing_; }
    int particleCount() const { return int(particles_.size()); }
    // Emits n particles at once, playing or not.
    void Emit(int n);
    // Advances by dt seconds (Update does this with the frame time).
    void Simulate(float dt);

    const MaterialPtr& sharedMaterial() const { return shared_; }
    void setSharedMaterial(MaterialPtr m) {
        shared_ = std::move(m);
        own_.reset();
    }
    MaterialPtr material() { return instanceOf(shared_, own_); }

    bool drawInfo(const Material*& material, TextureRef& texture) const override;
    void appendGeometry(std::vector<Vertex>& verts, std::vector<uint32_t>& indices) const override;

    // Colours as "#rrggbb[aa]", for scene data.
    std::string startColorHex() const;
    void setStartColorHex(std::string hex);
    std::string endColorHex() const;
    void setEndColorHex(std::string hex);

    static void bindMembers(ClassBinder<ParticleEmitter>& b);

protected:
    void Awake() override;
    void Update() override;

private:
    void ensureSeeded();
    struct Particle {
        Vector3 position, velocity;
        float age, life;
    };
    std::vector<Particle> particles_;
    RandomGenerator random_;
    float pending_ = 0;
    bool playing_ = false;
    bool seeded_ = false;
    MaterialPtr shared_, own_;
};

}  // namespace engine
