/*
 * Computes noise by hashing the four corners of the cell around a point through a permutation
 * table, taking a gradient contribution from each corner and blending the four. The table is built
 * on first use and is read-only afterwards, so equal input gives equal output.
 */
#include "engine/core/Noise.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace engine::noise {

namespace {

// A fixed permutation of 0..255 (shuffled once with a fixed linear congruential sequence), doubled.
const std::array<uint8_t, 512>& permutation() {
    static const std::array<uint8_t, 512> table = [] {
        std::array<uint8_t, 256> p{};
        for (int i = 0; i < 256; ++i) p[i] = static_cast<uint8_t>(i);
        uint32_t s = 0x2545F491u;
        for (int i = 255; i > 0; --i) {
            s = s * 1664525u + 1013904223u;
            // A Fisher-Yates shuffle. The shift discards the low bits, which have short periods in
            // such a generator. Changing the constants or the order changes all noise output.
            std::swap(p[i], p[(s >> 8) % static_cast<uint32_t>(i + 1)]);
        }
        std::array<uint8_t, 512> t{};
        // Doubling removes a wrap in perlin: the largest index is 255 + 255 + 1 = 511.
        for (int i = 0; i < 512; ++i) t[i] = p[i & 255];
        return t;
    }();
    return table;
}

// First and second derivatives are zero at 0 and 1, which hides the cell borders; fade(0.5) is
// 0.5.
float fade(float t) { return t * t * t * (t * (t * 6.f - 15.f) + 10.f); }

// One of eight gradients (axes and diagonals) dotted with the offset.
float grad(int hash, float x, float y) {
    switch (hash & 7) {
        case 0:
            return x + y;
        case 1:
            return -x + y;
        case 2:
            return x - y;
        case 3:
            return -x - y;
        case 4:
            return x;
        case 5:
            return -x;
        case 6:
            return y;
        default:
            return -y;
    }
}

float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

float perlin(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    const auto& p = permutation();
    const float fx = std::floor(x), fy = std::floor(y);
    // Masking also wraps negative cells, -1 to 255, so the pattern repeats every 256 units.
    const int xi = static_cast<int>(static_cast<int64_t>(fx) & 255);
    const int yi = static_cast<int>(static_cast<int64_t>(fy) & 255);
    const float dx = x - fx, dy = y - fy;
    const float u = fade(dx), v = fade(dy);
    const int aa = p[p[xi] + yi], ab = p[p[xi] + yi + 1];
    const int ba = p[p[xi + 1] + yi], bb = p[p[xi + 1] + yi + 1];
    const float n = lerp(lerp(grad(aa, dx, dy), grad(ba, dx - 1.f, dy), u),
                         lerp(grad(ab, dx, dy - 1.f), grad(bb, dx - 1.f, dy - 1.f), u), v);
    // Diagonal gradients reach at most 1 in magnitude, so (n + 1) / 2 stays in [0, 1].
    return std::clamp((n + 1.f) * 0.5f, 0.f, 1.f);
}

}  // namespace engine::noise
