#pragma once
// A CPU particle system drawn as camera-facing quads in the 2D sort. Modules: main (duration, looping,
// start delay, lifetime, speed, size, rotation, colour, gravity, simulation space, maximum count,
// play on enable), emission (rate over time, bursts), shape, colour over lifetime and size over lifetime.
// Simulation runs once per frame after late update on the scaled clock. Deactivation stops and clears.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/AnimationCurve.hpp"
#include "engine/core/Gradient.hpp"
#include "engine/render/Renderer.hpp"

namespace engine {

enum class ParticleSimulationSpace { Local, World };
// Point: random directions from the centre; Circle: on a disc in the XY plane, outwards; Cone: from a
// disc of the radius along +z, spread by the angle; Sphere: inside the radius, outwards; Box: inside the
// box, along +z.
enum class ParticleShape { Point, Circle, Cone, Sphere, Box };

struct ParticleBurst {
    float time = 0;
    int count = 10;
};

struct Particle {
    Vec3 position{0, 0, 0};
    Vec3 velocity{0, 0, 0};
    float age = 0;
    float lifetime = 1;
    float startSize = 1;
    float rotation = 0;  // degrees
    Color startColor{1, 1, 1, 1};
};

class ParticleSystem : public Renderer {
  public:
    ParticleSystem();

    // --- main ---
    float duration = 5.f;
    bool looping = true;
    float startDelay = 0.f;
    // Random between the value and its Max when Max is greater.
    float startLifetime = 5.f, startLifetimeMax = 0.f;
    float startSpeed = 5.f, startSpeedMax = 0.f;
    float startSize = 1.f, startSizeMax = 0.f;
    float startRotation = 0.f, startRotationMax = 0.f;  // degrees
    Color startColor{1, 1, 1, 1};
    // When set (alpha above 0), start colours are random between startColor and this.
    Color startColorMax{0, 0, 0, 0};
    float gravityModifier = 0.f;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    int maxParticles = 1000;
    bool playOnAwake = true;

    // --- emission ---
    bool emissionEnabled = true;
    float rateOverTime = 10.f;
    std::vector<ParticleBurst> bursts;

    // --- shape ---
    bool shapeEnabled = true;
    ParticleShape shape = ParticleShape::Cone;
    float radius = 1.f;
    float angle = 25.f;  // cone half-angle, degrees
    Vec3 boxSize{1, 1, 1};

    // --- over lifetime ---
    bool colorOverLifetimeEnabled = false;
    Gradient colorOverLifetime;
    bool sizeOverLifetimeEnabled = false;
    AnimationCurve sizeOverLifetime;

    // --- rendering ---
    std::shared_ptr<Texture> texture;  // drawn with the material (its _MainTex when this is null)

    // --- control ---
    void play(bool withChildren = true);
    // Emission stops; live particles finish their lives.
    void stop(bool withChildren = true);
    void clear(bool withChildren = true);
    void pause(bool withChildren = true);
    void emit(int count);
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    bool isEmitting() const { return playing_ && !paused_ && !finished_; }
    // Any particle alive or still emitting (children included).
    bool isAlive(bool withChildren = true) const;
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    float time() const { return time_; }
    void setSeed(uint32_t seed) { rng_.seed(seed); }

    // Advances the simulation by dt seconds (the frame does this; tests and prewarm may call it).
    void simulate(float dt);
    static void simulateAll(float dt);

    Bounds bounds() const override;
    void collect(DrawList& list, const Camera& camera) override;
    void onEnable() override;
    void onDisable() override;

  private:
    float rand01();
    float range(float a, float b);
    void spawn(int count);
    std::vector<ParticleSystem*> family(bool withChildren);
    std::vector<Particle> particles_;
    std::mt19937 rng_;
    bool playing_ = false;
    bool paused_ = false;
    bool finished_ = false;  // the non-looping cycle ended
    float time_ = 0;         // time since play, delay included
    float emitAccumulator_ = 0;
    int nextBurst_ = 0;
    int cycle_ = 0;
    std::vector<Vertex> verts_;
    std::vector<uint32_t> idx_;
};

}  // namespace engine
