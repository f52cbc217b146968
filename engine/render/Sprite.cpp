/*
 * Checks and builds sprites, and derives their local box and texture coordinates from the pixel
 * rect.
 */
#include "engine/render/Sprite.hpp"

#include "engine/core/Log.hpp"

namespace engine {

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot,
                                       float pixelsPerUnit, std::string name, Vec4 border) {
    if (!texture) {
        log::error(format("Sprite {0}: no texture", name));
        return nullptr;
    }
    // The far edges get a thousandth of a pixel of slack for float rounding; the near edges get
    // none.
    if (rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 ||
        rect.x + rect.width > static_cast<float>(texture->width()) + 1e-3f ||
        rect.y + rect.height > static_cast<float>(texture->height()) + 1e-3f) {
        log::error(format("Sprite {0}: rect ({1}, {2}, {3}, {4}) is outside texture {5} ({6}x{7})", name,
                          rect.x, rect.y, rect.width, rect.height, texture->name(), texture->width(),
                          texture->height()));
        return nullptr;
    }
    // size() divides by this value, so zero or less cannot be kept.
    if (pixelsPerUnit <= 0) {
        log::warning(format("Sprite {0}: pixels per unit {1} replaced by 100", name, pixelsPerUnit));
        pixelsPerUnit = 100.f;
    }
    auto s = std::make_shared<Sprite>();
    s->texture_ = std::move(texture);
    s->rect_ = rect;
    s->pivot_ = pivot;
    s->ppu_ = pixelsPerUnit;
    s->name_ = std::move(name);
    s->border_ = border;
    return s;
}

// A 200x100 rect at 100 pixels per unit with a centred pivot gives corner (-1, -0.5) and size (2,
// 1).
Rect Sprite::localBounds() const {
    Vec2 sz = size();
    return {-pivot_.x * sz.x, -pivot_.y * sz.y, sz.x, sz.y};
}

// Needs a texture, which create guarantees. A rect at (50, 0) of 50x100 in a 200x100 texture gives
// (0.25, 0, 0.5, 1).
Vec4 Sprite::uv() const {
    float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    return {rect_.x / w, rect_.y / h, (rect_.x + rect_.width) / w, (rect_.y + rect_.height) / h};
}

}  // namespace engine
