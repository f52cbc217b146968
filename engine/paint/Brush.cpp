/*
 * Builds the white disc stamps that brushes use by default and limits brush sizes.
 */
#include "engine/paint/Brush.hpp"

#include <algorithm>
#include <cmath>

#include "engine/image/ColorConvert.hpp"

namespace engine {

// For diameter 4, r is 2: texel (1, 1) lies 0.71 from the centre and is opaque, while corner (0,
// 0) at 2.12 gets alpha 0.38.
Picture makeDiscStamp(int diameter) {
    diameter = std::max(diameter, 1);
    Picture p(diameter, diameter, PixelFormat::RGBA8, {255, 255, 255, 0});
    float r = diameter * 0.5f;
    for (int y = 0; y < diameter; ++y)
        for (int x = 0; x < diameter; ++x) {
            float dx = x + 0.5f - r, dy = y + 0.5f - r;
            float d = std::sqrt(dx * dx + dy * dy);
            // Full inside r - 0.5, fading over the last pixel, so the disc edge is not jagged.
            float a = std::clamp(r - d + 0.5f, 0.f, 1.f);
            p.setPixel(x, y, {255, 255, 255, floatToByte(a)});
        }
    return p;
}

// Built on the first call and shared by later ones.
std::shared_ptr<const Picture> defaultStampTexture() {
    static const std::shared_ptr<const Picture> disc = std::make_shared<const Picture>(makeDiscStamp(100));
    return disc;
}

float clampBrushSize(float size) {
    if (!std::isfinite(size) || size < 0.f) return 0.f;
    return std::min(size, kMaxBrushSize);
}

}  // namespace engine
