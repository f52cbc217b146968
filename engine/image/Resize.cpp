/*
 * Resizes 8-bit pictures by building a chain of half-size float copies and sampling the one or two
 * levels nearest the wanted scale. Averaging down first lets source pixels that a plain bilinear
 * lookup would skip still count in a strong reduction. Growing uses the full-size level alone.
 */
#include "engine/image/Resize.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.hpp"

namespace engine {
namespace {

// Float working copy per level: channels interleaved.
struct Level {
    int w, h, ch;
    std::vector<float> v;
    // No bounds check: callers clamp x and y first.
    float at(int x, int y, int c) const { return v[(size_t(y) * w + x) * ch + c]; }
};

Level toLevel(const Picture& p) {
    Level l{p.width(), p.height(), p.channels(), {}};
    // Bytes become floats from 0 to 255. The indexing in at() relies on rows lying back to back
    // without padding.
    l.v.assign(p.data(), p.data() + p.byteSize());
    return l;
}

Level halve(const Level& s) {
    Level d{std::max(1, s.w / 2), std::max(1, s.h / 2), s.ch, {}};
    d.v.resize(size_t(d.w) * d.h * d.ch);
    for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x) {
            // The clamp matters once a side is down to 1: both indices become 0, the texel counts
            // twice and the weights still add up to 1.
            int x0 = std::min(2 * x, s.w - 1), x1 = std::min(2 * x + 1, s.w - 1);
            int y0 = std::min(2 * y, s.h - 1), y1 = std::min(2 * y + 1, s.h - 1);
            for (int c = 0; c < s.ch; ++c)
                d.v[(size_t(y) * d.w + x) * d.ch + c] =
                    0.25f * (s.at(x0, y0, c) + s.at(x1, y0, c) + s.at(x0, y1, c) + s.at(x1, y1, c));
        }
    return d;
}

// Bilinear sample at normalised coordinates (u, v in [0, 1], texel centres at (i + 0.5) / w).
void sample(const Level& l, float u, float v, float* out) {
    // Moves from texel edges to texel centres: in a 4-wide level u = 0.5 gives 1.5, an even mix of
    // texels 1 and 2.
    float fx = u * l.w - 0.5f, fy = v * l.h - 0.5f;
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    // Positions beyond the outermost centres repeat the edge texel.
    int xa = std::clamp(x0, 0, l.w - 1), xb = std::clamp(x0 + 1, 0, l.w - 1);
    int ya = std::clamp(y0, 0, l.h - 1), yb = std::clamp(y0 + 1, 0, l.h - 1);
    for (int c = 0; c < l.ch; ++c) {
        float a = l.at(xa, ya, c) + (l.at(xb, ya, c) - l.at(xa, ya, c)) * tx;
        float b = l.at(xa, yb, c) + (l.at(xb, yb, c) - l.at(xa, yb, c)) * tx;
        out[c] = a + (b - a) * ty;
    }
}

}  // namespace

Picture resizePicture(const Picture& src, int width, int height) {
    if (src.empty() || width <= 0 || height <= 0) {
        log::error(format("Resize: cannot resize a {0}x{1} picture to {2}x{3}", src.width(), src.height(),
                          width, height));
        return {};
    }
    if (width == src.width() && height == src.height()) return src;
    std::vector<Level> chain;
    chain.push_back(toLevel(src));
    // Level of detail from the larger shrink factor of the two axes.
    float shrink = std::max(float(src.width()) / width, float(src.height()) / height);
    // The level is the base-2 log of the shrink: 400x300 to 100x100 shrinks by 4 and 3, so 4 wins
    // and level 2 is used alone. A shrink of 3 gives about 1.58, mixing levels 1 and 2.
    float lod = shrink > 1.f ? std::log2(shrink) : 0.f;
    int maxLevel = int(std::ceil(lod));
    while (int(chain.size()) <= maxLevel && (chain.back().w > 1 || chain.back().h > 1))
        chain.push_back(halve(chain.back()));
    int l0 = std::min(int(std::floor(lod)), int(chain.size()) - 1);
    // The chain stops at 1x1, so the upper level may not exist: 3x3 to 1x1 asks for levels 1 and 2
    // but has only 0 and 1. Both indices are then 1 and the blend is skipped.
    int l1 = std::min(l0 + 1, int(chain.size()) - 1);
    float t = std::clamp(lod - float(l0), 0.f, 1.f);

    Picture out(width, height, src.format());
    const int ch = src.channels();
    float a[4], b[4];
    for (int y = 0; y < height; ++y) {
        uint8_t* row = out.row(y);
        float v = (y + 0.5f) / height;
        for (int x = 0; x < width; ++x) {
            float u = (x + 0.5f) / width;
            sample(chain[size_t(l0)], u, v, a);
            // b is filled only under this condition, so the blend below must test the same one.
            if (t > 0.f && l1 != l0) sample(chain[size_t(l1)], u, v, b);
            for (int c = 0; c < ch; ++c) {
                float val = (t > 0.f && l1 != l0) ? a[c] + (b[c] - a[c]) * t : a[c];
                // Rounded and clamped before the cast, so float error cannot push a value outside
                // a byte.
                row[x * ch + c] = uint8_t(std::clamp(std::nearbyint(val), 0.f, 255.f));
            }
        }
    }
    return out;
}

}  // namespace engine
