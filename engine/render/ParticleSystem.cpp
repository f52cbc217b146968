/*
 * Emits, moves and draws particles on the CPU, and registers the component with its per-frame
 * step. That step calls simulateAll, which runs simulate on the active systems: live particles age
 * and move, expired ones are erased, then the emission clock asks spawn for new ones. Later,
 * collect turns the surviving particles into quads and bounds measures them. The playing, paused
 * and finished flags gate this flow, and play must set them before timed emission starts, while
 * emit adds particles directly.
 */
#include "engine/render/ParticleSystem.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/Object.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"

namespace engine {

// The fixed seed gives two systems with equal settings the same random sequence until setSeed is
// called.
ParticleSystem::ParticleSystem() : rng_(0x5eed1234u) {}

float ParticleSystem::rand01() { return std::uniform_real_distribution<float>(0.f, 1.f)(rng_); }
// When b is not above a, returns a without drawing a number, so a Max left at 0 means a fixed
// value. Which ranges are open therefore also shifts the random sequence.
float ParticleSystem::range(float a, float b) { return b > a ? a + (b - a) * rand01() : a; }

// Starts this system alone, since a child system has its own playOnAwake.
void ParticleSystem::onEnable() {
    if (playOnAwake) play(false);
}

void ParticleSystem::onDisable() {
    playing_ = false;
    paused_ = false;
    particles_.clear();
}

std::vector<ParticleSystem*> ParticleSystem::family(bool withChildren) {
    if (!withChildren) return {this};
    return object().getComponentsInChildren<ParticleSystem>(false);
}

void ParticleSystem::play(bool withChildren) {
    for (ParticleSystem* p : family(withChildren)) {
        // Resuming keeps the clock, accumulator and burst position. Only a stopped or finished
        // system falls through to the full reset below, which leaves its live particles in place.
        if (p->paused_) {
            p->paused_ = false;
            continue;
        }
        if (p->playing_ && !p->finished_) continue;
        p->playing_ = true;
        p->finished_ = false;
        p->time_ = 0;
        p->emitAccumulator_ = 0;
        p->nextBurst_ = 0;
        p->cycle_ = 0;
    }
}

// The paused flag must go too: simulate returns early while it is set, so leftover particles would
// stay frozen, and the next play would merely resume instead of restarting.
void ParticleSystem::stop(bool withChildren) {
    for (ParticleSystem* p : family(withChildren)) {
        p->playing_ = false;
        p->paused_ = false;
    }
}

void ParticleSystem::pause(bool withChildren) {
    for (ParticleSystem* p : family(withChildren))
        if (p->playing_) p->paused_ = true;
}

// Drops the particles only; the clock and flags stay, so a playing system goes on emitting.
void ParticleSystem::clear(bool withChildren) {
    for (ParticleSystem* p : family(withChildren)) p->particles_.clear();
}

bool ParticleSystem::isAlive(bool withChildren) const {
    auto alive = [](const ParticleSystem* p) {
        return !p->particles_.empty() || (p->playing_ && !p->finished_);
    };
    if (!withChildren) return alive(this);
    for (const ParticleSystem* p : object().getComponentsInChildren<ParticleSystem>(false))
        if (alive(p)) return true;
    // Covers this system even if the child list does not hold it.
    return alive(this);
}

void ParticleSystem::emit(int count) { spawn(count); }

void ParticleSystem::spawn(int count) {
    const Mat4 toWorld = transform().localToWorldMatrix();
    const Quat rot = transform().rotation();
    // The cap is checked before each particle, and requests beyond it are dropped, not kept for a
    // later step.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        Vec3 pos{0, 0, 0};
        Vec3 dir{0, 0, 1};
        if (shapeEnabled) {
            float a = rand01() * glm::two_pi<float>();
            switch (shape) {
                case ParticleShape::Point: {
                    // A uniform z with a uniform angle spreads directions evenly over the sphere,
                    // where a uniform polar angle would crowd the poles. The max guards the square
                    // root against rounding below zero.
                    float z = rand01() * 2.f - 1.f;
                    float r = std::sqrt(std::max(0.f, 1.f - z * z));
                    dir = {r * std::cos(a), r * std::sin(a), z};
                    break;
                }
                case ParticleShape::Circle: {
                    // The square root keeps density even over the disc: a draw of 0.25 gives half
                    // the radius, which encloses a quarter of the area.
                    float r = radius * std::sqrt(rand01());
                    dir = {std::cos(a), std::sin(a), 0};
                    pos = dir * r;
                    break;
                }
                case ParticleShape::Cone: {
                    float r = std::sqrt(rand01());
                    Vec3 disc{std::cos(a) * r, std::sin(a) * r, 0};
                    pos = disc * radius;
                    // Tilt grows with distance from the axis. At 25 degrees the rim leaves at the
                    // full 25, while a point halfway out has slope 0.466 * 0.5 = 0.233, about 13
                    // degrees. The clamp keeps the tangent finite and positive.
                    float spread = std::tan(glm::radians(std::clamp(angle, 0.f, 89.f)));
                    dir = glm::normalize(Vec3(disc.x * spread, disc.y * spread, 1.f));
                    break;
                }
                case ParticleShape::Sphere: {
                    float z = rand01() * 2.f - 1.f;
                    float r = std::sqrt(std::max(0.f, 1.f - z * z));
                    dir = {r * std::cos(a), r * std::sin(a), z};
                    // Volume grows with the cube of the radius, hence the cube root: a draw of
                    // 0.125 lands at half the radius.
                    pos = dir * (radius * std::cbrt(rand01()));
                    break;
                }
                case ParticleShape::Box:
                    pos = {(rand01() - 0.5f) * boxSize.x, (rand01() - 0.5f) * boxSize.y,
                           (rand01() - 0.5f) * boxSize.z};
                    break;
            }
        }
        Particle p;
        float speed = range(startSpeed, startSpeedMax);
        // World particles are fixed in the world at birth; scale affects their position but not
        // their speed, as only the rotation touches the direction. Local ones stay in object space
        // and follow the object through the matrix applied in collect and bounds.
        if (simulationSpace == ParticleSimulationSpace::World) {
            p.position = Vec3(toWorld * Vec4(pos, 1));
            p.velocity = rot * dir * speed;
        } else {
            p.position = pos;
            p.velocity = dir * speed;
        }
        // The floor keeps the age / lifetime division in collect finite.
        p.lifetime = std::max(1e-4f, range(startLifetime, startLifetimeMax));
        p.startSize = range(startSize, startSizeMax);
        p.rotation = range(startRotation, startRotationMax);
        if (startColorMax.a > 0) {
            // One draw is shared by all four channels, so the result lies on the straight blend
            // between the two colours.
            float t = rand01();
            p.startColor = {startColor.r + (startColorMax.r - startColor.r) * t,
                            startColor.g + (startColorMax.g - startColor.g) * t,
                            startColor.b + (startColorMax.b - startColor.b) * t,
                            startColor.a + (startColorMax.a - startColor.a) * t};
        } else {
            p.startColor = startColor;
        }
        particles_.push_back(p);
    }
}

void ParticleSystem::simulate(float dt) {
    if (paused_ || dt <= 0) return;
    // Age and move the live particles.
    Vec3 g = ProjectSettings::get().gravity3D * gravityModifier;
    // Local velocities are in object axes, so world gravity is turned into them to keep pulling
    // the same way when the object rotates.
    if (simulationSpace == ParticleSimulationSpace::Local) g = glm::inverse(transform().rotation()) * g;
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
    }
    // Erasing before emission frees room under maxParticles for this same step. Particles spawned
    // below start at age 0 and first move on the next call.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_ || finished_) return;

    float before = time_;
    time_ += dt;
    if (time_ < startDelay) return;
    float cycleLen = std::max(duration, 1e-3f);
    // Emission time excludes the delay. With a delay of 1, a step from 0.9 to 1.2 covers only 0 to
    // 0.2.
    float from = std::max(before - startDelay, 0.f), to = time_ - startDelay;
    // Walk cycle by cycle so bursts repeat when looping.
    while (true) {
        // With a duration of 5, a step from 4.9 to 5.2 takes two passes: 0.1 s in the old cycle
        // and 0.2 s in the new one. The minimum cycle length makes the passes advance even when
        // duration is 0.
        float cycleStart = static_cast<float>(cycle_) * cycleLen;
        float cycleEnd = cycleStart + cycleLen;
        float a = std::max(from, cycleStart), b = std::min(to, cycleEnd);
        if (emissionEnabled && b > a) {
            // The fraction carries over between steps. At rate 10 and steps of 0.016 s each adds
            // 0.16, so the seventh reaches 1.12, spawns one and keeps 0.12.
            emitAccumulator_ += rateOverTime * (b - a);
            int n = static_cast<int>(emitAccumulator_);
            emitAccumulator_ -= static_cast<float>(n);
            spawn(n);
        }
        // Bursts must be listed in ascending time, because one not yet due holds back those after
        // it. A burst at time 0 fires on the first step past the delay.
        if (emissionEnabled)
            while (nextBurst_ < static_cast<int>(bursts.size()) &&
                   cycleStart + bursts[static_cast<size_t>(nextBurst_)].time <= to) {
                spawn(bursts[static_cast<size_t>(nextBurst_)].count);
                ++nextBurst_;
            }
        if (to < cycleEnd) break;
        if (!looping) {
            finished_ = true;
            playing_ = false;
            break;
        }
        ++cycle_;
        nextBurst_ = 0;
    }
}

void ParticleSystem::simulateAll(float dt) {
    std::vector<Renderer*> all = Renderer::all();
    for (Renderer* r : all)
        if (auto* p = dynamic_cast<ParticleSystem*>(r);
            p && p->isActiveAndEnabled() && !p->isMarkedDestroyed())
            p->simulate(dt);
}

Bounds ParticleSystem::bounds() const {
    // With no particles the extremes below would stay inverted, so a zero-size box at the object
    // is returned.
    if (particles_.empty()) return {transform().position(), {0, 0, 0}};
    Mat4 m = simulationSpace == ParticleSimulationSpace::Local ? transform().localToWorldMatrix() : Mat4(1.f);
    Vec3 lo(1e30f), hi(-1e30f);
    for (const Particle& p : particles_) {
        Vec3 w = Vec3(m * Vec4(p.position, 1));
        lo = glm::min(lo, w - Vec3(p.startSize * 0.5f));
        hi = glm::max(hi, w + Vec3(p.startSize * 0.5f));
    }
    return {(lo + hi) * 0.5f, hi - lo};
}

void ParticleSystem::collect(DrawList& list, const Camera& camera) {
    if (particles_.empty()) return;
    verts_.clear();
    idx_.clear();
    Mat4 m = simulationSpace == ParticleSimulationSpace::Local ? transform().localToWorldMatrix() : Mat4(1.f);
    // Building the quads on the camera's right and up axes makes them face it from wherever it
    // looks.
    Quat camRot = camera.transform().rotation();
    Vec3 right = camRot * Vec3(1, 0, 0), up = camRot * Vec3(0, 1, 0);
    for (const Particle& p : particles_) {
        // Runs from 0 towards 1; simulate erases a particle once its age reaches its lifetime.
        float t = p.age / p.lifetime;
        float size =
            p.startSize *
            (sizeOverLifetimeEnabled && !sizeOverLifetime.keys.empty() ? sizeOverLifetime.evaluate(t) : 1.f);
        Color c = p.startColor;
        if (colorOverLifetimeEnabled) {
            Color k = colorOverLifetime.evaluate(t);
            c = {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
        }
        Vec3 centre = Vec3(m * Vec4(p.position, 1));
        float s = std::sin(glm::radians(p.rotation)), co = std::cos(glm::radians(p.rotation));
        // Spins the quad in the view plane: at 90 degrees r points along up and u along minus
        // right. Half the size on both sides of the centre gives the full width.
        Vec3 r = (right * co + up * s) * (size * 0.5f);
        Vec3 u = (up * co - right * s) * (size * 0.5f);
        auto base = static_cast<uint32_t>(verts_.size());
        verts_.push_back({centre - r - u, {0, 0}, c});
        verts_.push_back({centre + r - u, {1, 0}, c});
        verts_.push_back({centre + r + u, {1, 1}, c});
        verts_.push_back({centre - r + u, {0, 1}, c});
        // Two triangles, 0-1-2 and 0-2-3, share the diagonal; base offsets them past the earlier
        // quads.
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx_.push_back(base + k);
    }
    DrawItem& item = list.add(verts_, idx_);
    fillCommon(item);
    // The vertices are already in world space, so the object's matrix here would transform local
    // particles twice.
    item.world = Mat4(1.f);
    if (texture && !texture->released()) item.mainTexture = texture.get();
}

namespace {
// The initialiser runs for its side effect of adding the system during static initialisation.
[[maybe_unused]] const bool kParticleSystem = [] {
    World::get().addSystem(Phase::PostLate, SystemOrder::Particles, "particles",
                           [] { ParticleSystem::simulateAll(Time::deltaTime()); });
    return true;
}();
}  // namespace

// The numbers follow the enumerators' declaration order, so reordering either enum means changing
// them here too.
[[maybe_unused]] static const bool kParticleEnums =
    registerEnum<ParticleSimulationSpace>({{"Local", 0}, {"World", 1}}) &&
    registerEnum<ParticleShape>({{"Point", 0}, {"Circle", 1}, {"Cone", 2}, {"Sphere", 3}, {"Box", 4}});

ENGINE_RECORD(ParticleBurst, "ParticleBurst") {
    t.field("time", &ParticleBurst::time);
    t.field("count", &ParticleBurst::count);
}

ENGINE_COMPONENT(ParticleSystem, "ParticleSystem") {
    t.base<Renderer>();
    t.field("duration", &ParticleSystem::duration);
    t.field("looping", &ParticleSystem::looping);
    t.field("startDelay", &ParticleSystem::startDelay);
    t.field("startLifetime", &ParticleSystem::startLifetime);
    t.field("startLifetimeMax", &ParticleSystem::startLifetimeMax);
    t.field("startSpeed", &ParticleSystem::startSpeed);
    t.field("startSpeedMax", &ParticleSystem::startSpeedMax);
    t.field("startSize", &ParticleSystem::startSize);
    t.field("startSizeMax", &ParticleSystem::startSizeMax);
    t.field("startRotation", &ParticleSystem::startRotation);
    t.field("startRotationMax", &ParticleSystem::startRotationMax);
    t.field("startColor", &ParticleSystem::startColor);
    t.field("startColorMax", &ParticleSystem::startColorMax);
    t.field("gravityModifier", &ParticleSystem::gravityModifier);
    t.field("simulationSpace", &ParticleSystem::simulationSpace);
    t.field("maxParticles", &ParticleSystem::maxParticles);
    t.field("playOnAwake", &ParticleSystem::playOnAwake);
    t.field("emissionEnabled", &ParticleSystem::emissionEnabled);
    t.field("rateOverTime", &ParticleSystem::rateOverTime);
    t.field("bursts", &ParticleSystem::bursts);
    t.field("shapeEnabled", &ParticleSystem::shapeEnabled);
    t.field("shape", &ParticleSystem::shape);
    t.field("radius", &ParticleSystem::radius);
    t.field("angle", &ParticleSystem::angle);
    t.field("boxSize", &ParticleSystem::boxSize);
    t.field("colorOverLifetimeEnabled", &ParticleSystem::colorOverLifetimeEnabled);
    t.field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    t.field("sizeOverLifetimeEnabled", &ParticleSystem::sizeOverLifetimeEnabled);
    t.field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
    // These three operations use the default argument, so they reach child systems as well.
    t.opFn("Play", ArgKind::None, [](ParticleSystem& p, const OpArg&) { p.play(); });
    t.opFn("Stop", ArgKind::None, [](ParticleSystem& p, const OpArg&) { p.stop(); });
    t.opFn("Clear", ArgKind::None, [](ParticleSystem& p, const OpArg&) { p.clear(); });
}

}  // namespace engine
