/*
 * Stamps brush and texture images into CPU pixel buffers by walking the covered canvas pixels and
 * mapping each one back into the source image. Every stamp clips its box to the picture first,
 * then reads the source through one bilinear sampler that gives zero outside it, so edges fade
 * out. Canvas snapshots are whole pictures kept on a bounded stack.
 */
#include "engine/paint/RasterBuffers.hpp"

#include <algorithm>
#include <cmath>

#include "engine/image/ColorConvert.hpp"
#include "engine/paint/PaintLayer.hpp"

namespace engine {
namespace {

// Rounded x / 255 without a division, for products of two bytes: 255 * 128 = 32640 becomes 32768,
// then (32768 + 128) >> 8 = 128.
inline uint32_t div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Bilinear sample of one channel at texel coordinates (texel k centred at k + 0.5); 0 outside.
float sampleChannel(const Picture& p, int ch, float u, float v) {
    float fx = u - 0.5f, fy = v - 0.5f;
    // floor, not a plain cast, which would pull -0.5 up to 0. At u = 0, x0 is -1 and tx is 0.5, so
    // the result is half of texel 0.
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    auto at = [&](int x, int y) -> float {
        if (!p.contains(x, y)) return 0.f;
        return p.row(y)[size_t(x) * p.channels() + ch];
    };
    float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
    float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
    return a + (b - a) * ty;
}

}  // namespace

void MaskBuffer::stamp(const Picture& brush, float scale, Vec2i centre) {
    Vec2i one[1] = {centre};
    stampBatch(brush, scale, one);
}

void MaskBuffer::stampBatch(const Picture& brush, float scale, std::span<const Vec2i> centres) {
    if (brush.empty() || pic_.empty() || !(scale > 0.f) || !std::isfinite(scale)) return;
    const int ch = brush.channels() - 1;  // coverage channel
    const float w = brush.width() * scale, h = brush.height() * scale;
    // One pixel of slack beyond the half size holds the filtered fringe: a 4 wide brush at scale 1
    // gives ex = 3, seven columns.
    const int ex = int(std::ceil(w * 0.5f)) + 1, ey = int(std::ceil(h * 0.5f)) + 1;
    for (Vec2i c : centres) {
        RectInt r = intersect({c.x - ex, c.y - ey, 2 * ex + 1, 2 * ey + 1}, pic_.bounds());
        for (int y = r.y; y < r.y + r.height; ++y) {
            uint8_t* d = pic_.row(y);
            for (int x = r.x; x < r.x + r.width; ++x) {
                float u = (x - c.x) / scale + brush.width() * 0.5f,
                      v = (y - c.y) / scale + brush.height() * 0.5f;
                float s = sampleChannel(brush, ch, u, v);
                uint8_t b = uint8_t(std::clamp(s + 0.5f, 0.f, 255.f));
                // Keeping the maximum makes the order of stamps irrelevant, and repeating a stamp
                // changes nothing.
                if (b > d[x]) d[x] = b;
            }
        }
    }
}

void RgbaCanvas::stamp(const Picture& tex, Vec2 centre, Color color, Vec2 scale, float degrees, BlendOp op) {
    if (tex.empty() || pic_.empty() || !(scale.x > 0.f) || !(scale.y > 0.f) || !std::isfinite(scale.x) ||
        !std::isfinite(scale.y))
        return;
    const Color32 k = toColor32(color);
    const float rad = degrees * 3.14159265358979f / 180.f, cs = std::cos(rad), sn = std::sin(rad);
    const float tw = float(tex.width()), th = float(tex.height());
    // Half extents of the rotated quad's bounding box plus a pixel: 10 x 4 at scale 1 and 90
    // degrees gives hx = 3 and hy = 6.
    const float hx = (std::abs(cs) * tw * scale.x + std::abs(sn) * th * scale.y) * 0.5f + 1.f;
    const float hy = (std::abs(sn) * tw * scale.x + std::abs(cs) * th * scale.y) * 0.5f + 1.f;
    const int cx = int(std::nearbyint(centre.x)), cy = int(std::nearbyint(centre.y));
    RectInt r = intersect({cx - int(hx), cy - int(hy), 2 * int(hx) + 1, 2 * int(hy) + 1}, pic_.bounds());
    const bool rgba = tex.format() == PixelFormat::RGBA8;
    for (int y = r.y; y < r.y + r.height; ++y) {
        uint8_t* d = pic_.row(y) + size_t(r.x) * 4;
        for (int x = r.x; x < r.x + r.width; ++x, d += 4) {
            float dx = float(x - cx), dy = float(y - cy);
            // Rotates the canvas offset back by the angle, then undoes the scale, since the loop
            // runs over canvas pixels and not texels.
            float u = (cs * dx + sn * dy) / scale.x + tw * 0.5f,
                  v = (-sn * dx + cs * dy) / scale.y + th * 0.5f;
            if (u < -1.f || v < -1.f || u > tw + 1.f || v > th + 1.f) continue;
            uint32_t ta = uint32_t(std::clamp(sampleChannel(tex, rgba ? 3 : 0, u, v) + 0.5f, 0.f, 255.f));
            uint32_t a = div255(ta * k.a);
            if (!a) continue;
            if (op == BlendOp::ReverseSubtract) {
                // Held at 0, as the byte would wrap otherwise: 100 - 150 leaves 0.
                d[3] = uint8_t(d[3] > a ? d[3] - a : 0);
                continue;
            }
            uint32_t tr = 255, tg = 255, tb = 255;
            if (rgba) {
                // Colour comes from the nearest texel, clamped to the texture; filtering it would
                // mix in the zeros outside and darken the rim.
                int ix = std::clamp(int(u), 0, tex.width() - 1), iy = std::clamp(int(v), 0, tex.height() - 1);
                const uint8_t* t = tex.row(iy) + size_t(ix) * 4;
                tr = t[0], tg = t[1], tb = t[2];
            }
            PaintLayer::blendOver(d, uint8_t(div255(tr * k.r)), uint8_t(div255(tg * k.g)),
                                  uint8_t(div255(tb * k.b)), a);
        }
    }
}

void RgbaCanvas::pushSnapshot() {
    snapshots_.push_back(pic_);
    while (snapshots_.size() > kMaxSnapshots) snapshots_.pop_front();
}

bool RgbaCanvas::popSnapshot() {
    if (snapshots_.empty()) return false;
    // The pixels being replaced are not kept, so a pop cannot be redone.
    pic_ = std::move(snapshots_.back());
    snapshots_.pop_back();
    return true;
}

}  // namespace engine
