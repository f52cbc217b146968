#pragma once
// A texture: an RGBA8 or R8 picture with sampling settings. The CPU copy is the source of truth; the
// backend uploads it whole once and afterwards only the rectangles marked dirty (painted layers).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Handle.hpp"
#include "engine/image/Picture.hpp"

namespace engine {

enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Clamp, Repeat };

class Texture : public HandleBase {
  public:
    static constexpr int kMaxSize = 4096;

    // A texture holding a copy of the picture (RGBA8 or R8). Null, with a log line, when the picture is
    // empty or larger than kMaxSize.
    static std::shared_ptr<Texture> create(const Picture& picture, std::string name = {});
    static std::shared_ptr<Texture> create(Picture&& picture, std::string name = {});
    // A blank (transparent) texture.
    static std::shared_ptr<Texture> create(int width, int height, PixelFormat format = PixelFormat::RGBA8,
                                           std::string name = {});
    ~Texture() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    int width() const { return picture_.width(); }
    int height() const { return picture_.height(); }
    PixelFormat format() const { return picture_.format(); }

    FilterMode filterMode() const { return filter_; }
    void setFilterMode(FilterMode f);
    TextureWrapMode wrapMode() const { return wrap_; }
    void setWrapMode(TextureWrapMode w);
    bool mipmaps() const { return mipmaps_; }
    void setMipmaps(bool on);

    // Readable textures answer pixel reads (the CPU copy is always kept; this flag documents intent and
    // makes reads of unreadable textures log as they would on a device).
    bool readable() const { return readable_; }
    void setReadable(bool on) { readable_ = on; }
    Color32 getPixel(int x, int y) const;
    Color getPixelColor(int x, int y) const;

    // The CPU copy. After editing pixels() directly, call markDirty with the changed rect.
    const Picture& picture() const { return picture_; }
    Picture& pixels() { return picture_; }

    // Replaces the whole picture (the size and format may change).
    bool setPicture(const Picture& picture);
    // Copies rect of src (same coordinates in both pictures, clipped) and marks it dirty: the painted
    // layer's upload path. src must have this texture's size and format.
    bool updateFrom(const Picture& src, RectInt rect);
    void markDirty(RectInt rect);
    void markAllDirty();

    // Frees the GPU and CPU copies; references read as empty afterwards.
    void release();
    bool released() const { return released_; }

    // --- Backend bookkeeping ---
    struct Pending {
        bool whole = true;           // upload everything (first use, size or format change)
        std::vector<RectInt> rects;  // otherwise these rects
        bool samplerChanged = true;
    };
    Pending& pending() { return pending_; }
    void clearPending() { pending_ = Pending{false, {}, false}; }
    uint32_t backendId = 0;

  private:
    Texture() = default;
    std::string name_;
    Picture picture_;
    FilterMode filter_ = FilterMode::Bilinear;
    TextureWrapMode wrap_ = TextureWrapMode::Clamp;
    bool mipmaps_ = false;
    bool readable_ = true;
    bool released_ = false;
    Pending pending_;
};

}  // namespace engine
