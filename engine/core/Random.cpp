/*
 * Produces repeatable random numbers from four state words that setSeed fills and next advances.
 * The public draws scale raw outputs, directly or through unit. Each call counts as one draw
 * however many raw outputs it takes, so equal draw counts alone do not mean equal states. The
 * Random functions share one generator, built on first use.
 */
#include "engine/core/Random.hpp"

#include <chrono>

namespace engine {

namespace {
// Advances x in place, so successive calls give setSeed different words from one seed.
uint32_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}
// k must be 1 to 31, since 0 would shift by the full 32 bits.
uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void RandomGenerator::setSeed(uint32_t seed) {
    uint64_t s = seed;
    for (auto& w : state_) w = splitmix(s);
    // From an all-zero state, next would return 0 forever.
    if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
    draws_ = 0;
}

// xoshiro128**: small, fast and with a well-defined output on every platform.
uint32_t RandomGenerator::next() {
    const uint32_t result = rotl(state_[1] * 5, 7) * 9;
    // Taken before state_[1] changes; the order of the steps below defines the sequence.
    const uint32_t t = state_[1] << 9;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 11);
    return result;
}

float RandomGenerator::unit() {
    // 24 bits over 2^24 - 1 steps, so 0 and 1 are both reachable and every step is a float.
    return static_cast<float>(next() >> 8) / 16777215.0f;
}

int RandomGenerator::range(int min, int max) {
    ++draws_;
    // An empty range counts as a draw but leaves the state unchanged.
    if (max <= min) return min;
    // 64-bit arithmetic holds even the span from the lowest to the highest int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Scales the output to 0 .. span - 1: with span 10, a raw 0x80000000 gives 5.
    const uint64_t r = (static_cast<uint64_t>(next()) * span) >> 32;
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r));
}

float RandomGenerator::range(float min, float max) {
    ++draws_;
    const float t = unit();
    // Returns the end exactly, where the sum below could round to a neighbour.
    if (t >= 1.0f) return max;
    return min + (max - min) * t;
}

float RandomGenerator::value() {
    ++draws_;
    return unit();
}

Vec2 RandomGenerator::insideUnitCircle() {
    ++draws_;
    // Points outside the circle are redrawn, about one in five, so the number of raw outputs
    // varies.
    for (;;) {
        Vec2 p(unit() * 2.f - 1.f, unit() * 2.f - 1.f);
        if (p.x * p.x + p.y * p.y <= 1.f) return p;
    }
}

Vec3 RandomGenerator::insideUnitSphere() {
    ++draws_;
    for (;;) {
        Vec3 p(unit() * 2.f - 1.f, unit() * 2.f - 1.f, unit() * 2.f - 1.f);
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.f) return p;
    }
}

namespace Random {

RandomGenerator& global() {
    static RandomGenerator g(
        static_cast<uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    return g;
}

void setSeed(uint32_t seed) { global().setSeed(seed); }

void seedFromClock() {
    global().setSeed(
        static_cast<uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

}  // namespace Random
}  // namespace engine
