#pragma once
// Colour conversions and the named comparisons the drawing modes rely on.
#include <cstdint>
#include <string>

#include "engine/core/Types.hpp"

namespace engine::color {

// value × 255 rounded half to even, clamped to 0..255.
uint8_t toByte(float v);
float toFloat(uint8_t b);
Color32 toColor32(const Color& c);
Color toColor(const Color32& c);

bool exactlyEqual(const Color& a, const Color& b);
// Squared RGBA distance < 1e-10.
bool nearlyEqual(const Color& a, const Color& b);
// Each channel within 1e-6 of the larger magnitude of the two.
bool relativelyEqual(const Color& a, const Color& b);
// "RRGGBB" in upper-case hex of the 8-bit channels; alpha is ignored.
std::string key(const Color& c);
std::string key(const Color32& c);
// Parses "RRGGBB" or "RRGGBBAA", with or without a leading '#'; false when malformed.
bool parseHex(const std::string& text, Color32& out);

}  // namespace engine::color
