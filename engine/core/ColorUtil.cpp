/*
 * Converts colours between float and 8-bit channels, compares them at three levels of strictness,
 * and turns them into hex text and back. The float form of key() goes through toColor32, so float
 * colours that round to the same bytes share a key.
 */
#include "engine/core/ColorUtil.hpp"

#include <algorithm>
#include <cmath>

namespace engine::color {

uint8_t toByte(float v) {
    // With the default rounding mode, 0.5 gives 127.5 and so 128. The clamps must come before the
    // cast, because casting an out-of-range float to uint8_t is undefined.
    const float r = std::nearbyint(v * 255.f);
    if (!(r > 0.f)) return 0;  // also NaN
    if (r >= 255.f) return 255;
    return static_cast<uint8_t>(r);
}

float toFloat(uint8_t b) { return static_cast<float>(b) / 255.f; }

Color32 toColor32(const Color& c) { return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}; }
Color toColor(const Color32& c) { return {toFloat(c.r), toFloat(c.g), toFloat(c.b), toFloat(c.a)}; }

bool exactlyEqual(const Color& a, const Color& b) { return a == b; }

bool nearlyEqual(const Color& a, const Color& b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    // Compares squared values to avoid a root: with one channel differing, the limit is a
    // difference of about 0.00001.
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

bool relativelyEqual(const Color& a, const Color& b) {
    auto close = [](float x, float y) {
        // The tolerance shrinks with the values, so zero matches only zero: 0 against 1e-9 is not
        // close.
        return std::fabs(x - y) <= 1e-6f * std::max(std::fabs(x), std::fabs(y));
    };
    return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b) && close(a.a, b.a);
}

std::string key(const Color32& c) {
    static const char* hex = "0123456789ABCDEF";
    std::string s(6, '0');
    const uint8_t v[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        // High four bits first: 128 is 8 * 16 + 0 and becomes "80".
        s[i * 2] = hex[v[i] >> 4];
        s[i * 2 + 1] = hex[v[i] & 15];
    }
    return s;
}

std::string key(const Color& c) { return key(toColor32(c)); }

bool parseHex(const std::string& text, Color32& out) {
    std::string_view s(text);
    if (!s.empty() && s.front() == '#') s.remove_prefix(1);
    if (s.size() != 6 && s.size() != 8) return false;
    auto digit = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        return -1;
    };
    // Alpha starts at 255, so six digits give an opaque colour. The result is collected here and
    // copied at the end, which leaves out unchanged when a digit is bad.
    uint8_t v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < s.size() / 2; ++i) {
        const int hi = digit(s[i * 2]), lo = digit(s[i * 2 + 1]);
        if (hi < 0 || lo < 0) return false;
        v[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

}  // namespace engine::color
