/*
 * Implements the CPU pixel store and the rect arithmetic it clips with. Single-pixel access checks
 * its coordinates, while block copies clip their rects through intersect first and then move whole
 * row spans. Copying drives cropping: subPicture clips, allocates an uninitialised picture and
 * lets copyFrom write all its bytes, and trimming feeds alphaBounds into that. The byte buffer
 * must stay width times height times channels long, because row and index arithmetic relies on it.
 */
#include "engine/image/Picture.hpp"

#include <algorithm>
#include <cstring>

#include "engine/image/ColorConvert.hpp"

namespace engine {

RectInt intersect(const RectInt& a, const RectInt& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Right and top edges are exclusive, so rects that only touch give an empty result: spans 0..4
    // and 4..8 yield x0 = 4 and x1 = 4.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

RectInt unite(const RectInt& a, const RectInt& b) {
    // An empty rect is dropped first, or its origin would stretch the result.
    if (a.empty()) return b;
    if (b.empty()) return a;
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

Picture::Picture(int width, int height, PixelFormat format, Color32 fillColor)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format) {
    // One zero side clears both, so empty pictures of one format compare equal whatever size was
    // asked for.
    if (width_ == 0 || height_ == 0) width_ = height_ = 0;
    // The allocator leaves these bytes undefined, so fill must follow.
    bytes_.resize(pixelCount() * static_cast<size_t>(channels()));
    fill(fillColor);
}

Picture::Picture(int width, int height, PixelFormat format, UninitialisedTag)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format) {
    if (width_ == 0 || height_ == 0) width_ = height_ = 0;
    bytes_.resize(pixelCount() * static_cast<size_t>(channels()));
}

Color32 Picture::pixel(int x, int y) const {
    if (!contains(x, y)) return {0, 0, 0, 0};
    const uint8_t* p = bytes_.data() + (static_cast<size_t>(y) * width_ + x) * channels();
    if (format_ == PixelFormat::R8) return {p[0], 0, 0, 255};
    return {p[0], p[1], p[2], p[3]};
}

void Picture::setPixel(int x, int y, Color32 c) {
    if (!contains(x, y)) return;
    uint8_t* p = bytes_.data() + (static_cast<size_t>(y) * width_ + x) * channels();
    p[0] = c.r;
    if (format_ == PixelFormat::RGBA8) {
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }
}

Color Picture::pixelColor(int x, int y) const { return toColor(pixel(x, y)); }
void Picture::setPixelColor(int x, int y, Color c) { setPixel(x, y, toColor32(c)); }

uint8_t Picture::coverage(int x, int y) const {
    if (!contains(x, y)) return 0;
    size_t i = static_cast<size_t>(y) * width_ + x;
    return format_ == PixelFormat::R8 ? bytes_[i] : bytes_[i * 4 + 3];
}

void Picture::fill(Color32 c) {
    if (bytes_.empty()) return;
    if (format_ == PixelFormat::R8) {
        std::memset(bytes_.data(), c.r, bytes_.size());
        return;
    }
    // Building the word with memcpy keeps the bytes in r, g, b, a order on either endianness.
    uint32_t word;
    uint8_t b[4] = {c.r, c.g, c.b, c.a};
    std::memcpy(&word, b, 4);
    uint32_t* w = reinterpret_cast<uint32_t*>(bytes_.data());
    std::fill(w, w + pixelCount(), word);
}

bool Picture::copyFrom(const Picture& src, RectInt srcRect, int dstX, int dstY) {
    if (src.format_ != format_) return false;
    RectInt s = intersect(srcRect, src.bounds());
    // Shift the destination by what clipping removed from the source rect.
    dstX += s.x - srcRect.x;
    dstY += s.y - srcRect.y;
    // With srcRect.x = -3, width 10 and dstX = 5, a wide enough source clips to x = 0, width 7,
    // and dstX has become 8.
    RectInt d = intersect({dstX, dstY, s.width, s.height}, bounds());
    if (d.empty()) return true;
    // Clipping at the destination's left or bottom moves the source start by the same amount: dstX
    // = -2 gives d.x = 0 and sx = s.x + 2.
    int sx = s.x + (d.x - dstX), sy = s.y + (d.y - dstY);
    size_t n = static_cast<size_t>(d.width) * channels();
    for (int r = 0; r < d.height; ++r)
        std::memmove(row(d.y + r) + static_cast<size_t>(d.x) * channels(),
                     src.row(sy + r) + static_cast<size_t>(sx) * channels(), n);
    return true;
}

Picture Picture::subPicture(RectInt rect) const {
    RectInt r = intersect(rect, bounds());
    Picture out(r.width, r.height, format_, kUninitialised);
    out.copyFrom(*this, r, 0, 0);
    return out;
}

RectInt Picture::alphaBounds() const {
    int x0 = width_, y0 = height_, x1 = -1, y1 = -1;
    // Coverage is the last byte of a pixel in both formats: offset 3 for RGBA8, 0 for R8.
    const int ch = channels(), off = ch - 1;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* p = row(y) + off;
        int first = -1, last = -1;
        for (int x = 0; x < width_; ++x)
            if (p[x * ch]) {
                if (first < 0) first = x;
                last = x;
            }
        if (first < 0) continue;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        // Rows are visited upwards, so the latest hit is the highest.
        y1 = y;
    }
    if (x1 < 0) return {};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

Picture Picture::converted(PixelFormat format) const {
    if (format == format_) return *this;
    Picture out(width_, height_, format, kUninitialised);
    size_t n = pixelCount();
    if (format == PixelFormat::R8) {
        for (size_t i = 0; i < n; ++i) out.bytes_[i] = bytes_[i * 4 + 3];
    } else {
        for (size_t i = 0; i < n; ++i) {
            uint8_t* p = out.bytes_.data() + i * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = bytes_[i];
        }
    }
    return out;
}

}  // namespace engine
