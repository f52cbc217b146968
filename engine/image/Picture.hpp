#pragma once
// CPU picture: RGBA8 or single-channel R8, rows stored bottom-up (y = 0 is the bottom row, pixel
// index x + y * width). Rows are flipped only when PNG files are read or written.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Types.hpp"

namespace engine {

enum class PixelFormat { RGBA8, R8 };

// Allocator that leaves new bytes uninitialised, so decoders do not clear what they overwrite.
template <class T>
struct NoInitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = NoInitAllocator<U>;
    };
    NoInitAllocator() = default;
    template <class U>
    NoInitAllocator(const NoInitAllocator<U>&) noexcept {}
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        if constexpr (sizeof...(A) == 0)
            ::new (static_cast<void*>(p)) U;
        else
            ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};

struct UninitialisedTag {};
inline constexpr UninitialisedTag kUninitialised{};

class Picture {
  public:
    Picture() = default;
    // A new picture of the size, every pixel set to fill (R8 keeps fill.r).
    Picture(int width, int height, PixelFormat format = PixelFormat::RGBA8, Color32 fill = {0, 0, 0, 0});
    // A picture whose pixels are left undefined, for code that writes every byte next.
    Picture(int width, int height, PixelFormat format, UninitialisedTag);

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    int channels() const { return format_ == PixelFormat::RGBA8 ? 4 : 1; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    size_t pixelCount() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_); }
    size_t byteSize() const { return bytes_.size(); }
    size_t rowBytes() const { return static_cast<size_t>(width_) * static_cast<size_t>(channels()); }
    RectInt bounds() const { return {0, 0, width_, height_}; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }
    uint8_t* row(int y) { return bytes_.data() + static_cast<size_t>(y) * rowBytes(); }
    const uint8_t* row(int y) const { return bytes_.data() + static_cast<size_t>(y) * rowBytes(); }

    // Pixel access; out-of-range reads give (0, 0, 0, 0) and writes are ignored. An R8 pixel reads as
    // (v, 0, 0, 255) and a write stores the red byte.
    Color32 pixel(int x, int y) const;
    void setPixel(int x, int y, Color32 c);
    Color pixelColor(int x, int y) const;
    void setPixelColor(int x, int y, Color c);
    // The coverage byte of a pixel: alpha of RGBA8, the value of R8.
    uint8_t coverage(int x, int y) const;

    void fill(Color32 c);
    // Copies the source rect (clipped to both pictures) so its bottom-left lands at (dstX, dstY).
    // Both pictures must share the format; returns false (nothing copied) otherwise.
    bool copyFrom(const Picture& src, RectInt srcRect, int dstX, int dstY);
    // A new picture holding the rect (clipped to this picture).
    Picture subPicture(RectInt rect) const;
    // The smallest rect holding every pixel with coverage above 0 (empty rect when none).
    RectInt alphaBounds() const;
    Picture trimmedToAlpha() const { return subPicture(alphaBounds()); }
    // The same pixels in another format: R8 -> RGBA8 gives (255, 255, 255, v) so a mask keeps its
    // meaning as coverage; RGBA8 -> R8 keeps the alpha.
    Picture converted(PixelFormat format) const;

    friend bool operator==(const Picture& a, const Picture& b) {
        return a.width_ == b.width_ && a.height_ == b.height_ && a.format_ == b.format_ &&
               a.bytes_ == b.bytes_;
    }

  private:
    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::RGBA8;
    std::vector<uint8_t, NoInitAllocator<uint8_t>> bytes_;
};

// Intersection of two rects (empty rect when they do not overlap).
RectInt intersect(const RectInt& a, const RectInt& b);
// Smallest rect holding both (an empty rect counts as nothing).
RectInt unite(const RectInt& a, const RectInt& b);

}  // namespace engine
