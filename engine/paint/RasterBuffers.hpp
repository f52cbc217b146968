#pragma once
// CPU raster buffers for components that keep their own canvases: an R8 mask buffer stamped with
// max blending, and an RGBA canvas with textured-quad stamps and bounded snapshots for undo.
#include <cstddef>
#include <deque>
#include <span>

#include "engine/core/Types.hpp"
#include "engine/image/Picture.hpp"

namespace engine {

// Single-channel buffer (0..255 for 0..1).
class MaskBuffer {
  public:
    MaskBuffer() = default;
    MaskBuffer(int width, int height) : pic_(width, height, PixelFormat::R8) {}
    const Picture& picture() const { return pic_; }
    int width() const { return pic_.width(); }
    int height() const { return pic_.height(); }
    uint8_t value(int x, int y) const { return pic_.coverage(x, y); }

    void clear() { pic_.fill({0, 0, 0, 0}); }
    void fillOne() { pic_.fill({255, 0, 0, 0}); }
    // The brush's coverage (alpha of RGBA8, value of R8) as a quad of brush size x scale pixels
    // centred on a pixel, combined with max.
    void stamp(const Picture& brush, float scale, Vec2i centre);
    // Any number of stamps in one call.
    void stampBatch(const Picture& brush, float scale, std::span<const Vec2i> centres);

  private:
    Picture pic_;
};

enum class BlendOp { Add, ReverseSubtract };

class RgbaCanvas {
  public:
    static constexpr size_t kMaxSnapshots = 20;

    RgbaCanvas() = default;
    RgbaCanvas(int width, int height, Color32 clear = {0, 0, 0, 0})
        : pic_(width, height, PixelFormat::RGBA8, clear) {}
    Picture& picture() { return pic_; }
    const Picture& picture() const { return pic_; }

    // A textured quad (texture size x scale, rotated by degrees counter-clockwise) centred on a pixel.
    // Add draws texel x colour over the canvas; ReverseSubtract takes texel alpha x colour alpha off
    // the canvas alpha (an eraser), leaving colours alone.
    void stamp(const Picture& texture, Vec2 centre, Color color, Vec2 scale, float degrees, BlendOp op);

    // Snapshots for undo: the oldest is dropped past kMaxSnapshots.
    void pushSnapshot();
    bool popSnapshot();  // restores the newest; false when none
    size_t snapshotCount() const { return snapshots_.size(); }
    void clearSnapshots() { snapshots_.clear(); }

  private:
    Picture pic_;
    std::deque<Picture> snapshots_;
};

}  // namespace engine
