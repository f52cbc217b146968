#pragma once
// Random numbers: integer ranges exclude the maximum, float ranges include both ends.
#include <cstdint>

#include "engine/core/Types.hpp"

namespace engine {

// A generator object; components that keep their own sequence hold one of these.
// Integer draws are computed from the raw 32-bit output (no std distributions), so a
// seed gives the same sequence on every platform.
class RandomGenerator {
  public:
    explicit RandomGenerator(uint32_t seed = 5489u) { setSeed(seed); }

    void setSeed(uint32_t seed);
    // [min, max); min when max <= min.
    int range(int min, int max);
    // [min, max], both ends possible; works with min > max as well.
    float range(float min, float max);
    // [0, 1], both ends possible.
    float value();
    // A uniform point with length <= 1.
    Vec2 insideUnitCircle();
    Vec3 insideUnitSphere();
    // Number of draws (calls of the functions above) since construction, seeding or reset.
    uint64_t drawCount() const { return draws_; }
    void resetDrawCount() { draws_ = 0; }

  private:
    uint32_t next();  // raw output, not counted
    float unit();     // [0, 1] from one raw output, not counted
    uint32_t state_[4] = {};
    uint64_t draws_ = 0;
};

// The global generator, seeded from the clock at start; tests and the headless driver fix the seed.
namespace Random {
RandomGenerator& global();
void setSeed(uint32_t seed);
// Reseed from the clock (the default at start).
void seedFromClock();
inline int range(int min, int max) { return global().range(min, max); }
inline float range(float min, float max) { return global().range(min, max); }
inline float value() { return global().value(); }
inline Vec2 insideUnitCircle() { return global().insideUnitCircle(); }
inline Vec3 insideUnitSphere() { return global().insideUnitSphere(); }
inline uint64_t drawCount() { return global().drawCount(); }
inline void resetDrawCount() { global().resetDrawCount(); }
}  // namespace Random

}  // namespace engine
