#pragma once
// Float <-> byte colour conversions: byte to float is v / 255; float to byte clamps to [0, 1], scales
// by 255 and rounds half to even, the one rounding rule used for every colour conversion.
#include <cmath>
#include <cstdint>

#include "engine/core/Types.hpp"

namespace engine {

inline float byteToFloat(uint8_t v) { return static_cast<float>(v) / 255.f; }

inline uint8_t floatToByte(float c) {
    if (!(c > 0.f)) return 0;  // also NaN
    if (c >= 1.f) return 255;
    return static_cast<uint8_t>(std::nearbyint(c * 255.f));
}

inline Color toColor(Color32 c) {
    return {byteToFloat(c.r), byteToFloat(c.g), byteToFloat(c.b), byteToFloat(c.a)};
}
inline Color32 toColor32(Color c) {
    return {floatToByte(c.r), floatToByte(c.g), floatToByte(c.b), floatToByte(c.a)};
}

}  // namespace engine
