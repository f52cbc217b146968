// Polygon collider paths from sprite alpha.
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace engine {

// Copies the alpha of the sprite's rectangle into a buffer of its own and passes it to
// setPathsFromAlpha with the sprite's scale and pivot. shapeFromSpriteRenderer feeds it the sprite
// of the renderer on the same object, then mirrors the resulting paths to match the flips. Failed
// checks log an error and return false before the paths are touched.
bool PolygonCollider2D::setPathsFromSprite(const Sprite& sprite, float tolerance) {
    const auto& tex = sprite.texture();
    if (!tex) {
        log::error(
            format("PolygonCollider2D on {0}: sprite {1} has no texture", object().path(), sprite.name()));
        return false;
    }
    Rect r = sprite.rect();
    // The casts drop fractions, so a width of 0.5 becomes 0 and is rejected below.
    int x0 = static_cast<int>(r.x), y0 = static_cast<int>(r.y);
    int w = static_cast<int>(r.width), h = static_cast<int>(r.height);
    if (w <= 0 || h <= 0) {
        log::error(format("PolygonCollider2D on {0}: sprite {1} is empty", object().path(), sprite.name()));
        return false;
    }
    const Picture& pic = tex->picture();
    std::vector<uint8_t> alpha(static_cast<size_t>(w) * static_cast<size_t>(h));
    // Single-channel pictures are coverage masks: their value is the alpha.
    bool mask = pic.format() == PixelFormat::R8;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color32 c = pic.pixel(x0 + x, y0 + y);
            // Rows are packed without padding: with w = 16, pixel (3, 2) lands at index 35.
            alpha[static_cast<size_t>(y * w + x)] = mask ? c.r : c.a;
        }
    setPathsFromAlpha(alpha.data(), w, h, w, sprite.pixelsPerUnit(), sprite.pivotPixels(), tolerance);
    return true;
}

bool PolygonCollider2D::shapeFromSpriteRenderer() {
    auto* sr = object().getComponent<SpriteRenderer>();
    if (!sr || !sr->sprite) {
        log::error(format("PolygonCollider2D on {0}: no sprite renderer with a sprite to shape from",
                          object().path()));
        return false;
    }
    if (!setPathsFromSprite(*sr->sprite)) return false;
    if (sr->flipX || sr->flipY) {
        // Mirrors about the local origin: with flipX alone, (2, 1) becomes (-2, 1).
        for (auto& p : paths)
            for (auto& v : p) v = {sr->flipX ? -v.x : v.x, sr->flipY ? -v.y : v.y};
        shapeChanged();
    }
    return true;
}

}  // namespace engine
