#pragma once
// A sprite: a rect of a texture in pixels (origin bottom-left), a normalised pivot, pixels per unit, a
// name and an optional 9-slice border (left, bottom, right, top in pixels).
#include <memory>
#include <string>

#include "engine/core/Types.hpp"
#include "engine/render/Texture.hpp"

namespace engine {

class Sprite {
  public:
    // Null (and a log line) when the texture is null or the rect leaves the texture.
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, Rect rect,
                                          Vec2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.f,
                                          std::string name = {}, Vec4 border = {0, 0, 0, 0});

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    // The rect inside the texture in pixels (for atlas sprites: where it was packed).
    Rect rect() const { return rect_; }
    Rect textureRect() const { return rect_; }
    Vec2 textureRectOffset() const { return {rect_.x, rect_.y}; }
    Vec2 pivot() const { return pivot_; }
    // Pivot in pixels from the rect's bottom-left.
    Vec2 pivotPixels() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
    float pixelsPerUnit() const { return ppu_; }
    Vec4 border() const { return border_; }
    // World size = rect / pixels per unit.
    Vec2 size() const { return {rect_.width / ppu_, rect_.height / ppu_}; }
    // Local bounds relative to the pivot: min corner and size in world units.
    Rect localBounds() const;
    // Texture coordinates of the rect (u0, v0, u1, v1).
    Vec4 uv() const;

  private:
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vec2 pivot_{0.5f, 0.5f};
    float ppu_ = 100.f;
    std::string name_;
    Vec4 border_{0, 0, 0, 0};
};

}  // namespace engine
