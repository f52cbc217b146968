/*
 * Holds a texture's pixels on the CPU and notes in pending_ what the backend still has to upload:
 * the whole picture, a few rects or just the sampler settings. Creation checks the size and adds
 * the texture to the registry; after that the setters and edit calls change the CPU state and
 * leave a note, without uploading anything here. release drops the pixels early, and setPicture
 * and updateFrom then return false.
 */
#include "engine/render/Texture.hpp"

#include "engine/core/Log.hpp"
#include "engine/render/TextureRegistry.hpp"

namespace engine {

namespace {
// Both limits are inclusive: 4096 passes, while 0 and 4097 are logged and refused.
bool checkSize(int w, int h, const std::string& name) {
    if (w <= 0 || h <= 0 || w > Texture::kMaxSize || h > Texture::kMaxSize) {
        log::error(engine::format("Texture {0}: size {1}x{2} is outside 1..{3}",
                                  name.empty() ? "(unnamed)" : name, w, h, Texture::kMaxSize));
        return false;
    }
    return true;
}
}  // namespace

std::shared_ptr<Texture> Texture::create(const Picture& picture, std::string name) {
    return create(Picture(picture), std::move(name));
}

std::shared_ptr<Texture> Texture::create(Picture&& picture, std::string name) {
    if (!checkSize(picture.width(), picture.height(), name)) return nullptr;
    std::shared_ptr<Texture> t(new Texture());
    t->name_ = std::move(name);
    t->picture_ = std::move(picture);
    detail::textureCreated(t.get());
    return t;
}

std::shared_ptr<Texture> Texture::create(int width, int height, PixelFormat format, std::string name) {
    // Checked before the Picture is built, so a bad size never reaches its constructor.
    if (!checkSize(width, height, name)) return nullptr;
    return create(Picture(width, height, format), std::move(name));
}

Texture::~Texture() { detail::textureDestroyed(this); }

void Texture::setFilterMode(FilterMode f) {
    if (f != filter_) pending_.samplerChanged = true;
    filter_ = f;
}
void Texture::setWrapMode(TextureWrapMode w) {
    if (w != wrap_) pending_.samplerChanged = true;
    wrap_ = w;
}
void Texture::setMipmaps(bool on) {
    // Unlike a filter or wrap change, this asks for the pixels again, not just new sampler
    // settings.
    if (on != mipmaps_) pending_.whole = true;
    mipmaps_ = on;
}

Color32 Texture::getPixel(int x, int y) const {
    if (!readable_) log::warning(engine::format("Texture {0} is not readable", name_));
    return picture_.pixel(x, y);
}
Color Texture::getPixelColor(int x, int y) const {
    if (!readable_) log::warning(engine::format("Texture {0} is not readable", name_));
    return picture_.pixelColor(x, y);
}

bool Texture::setPicture(const Picture& picture) {
    if (released_) return false;
    if (!checkSize(picture.width(), picture.height(), name_)) return false;
    picture_ = picture;
    markAllDirty();
    return true;
}

bool Texture::updateFrom(const Picture& src, RectInt rect) {
    if (released_) return false;
    if (src.width() != width() || src.height() != height() || src.format() != format()) {
        log::error(engine::format("Texture {0}: update source is {1}x{2}, texture is {3}x{4}", name_,
                                  src.width(), src.height(), width(), height()));
        return false;
    }
    // Both pictures have the same size here, so one clip serves both: a rect 20 wide at x 250 of a
    // 256 wide texture shrinks to 6.
    RectInt r = intersect(rect, picture_.bounds());
    if (r.empty()) return true;
    picture_.copyFrom(src, r, r.x, r.y);
    markDirty(r);
    return true;
}

void Texture::markDirty(RectInt rect) {
    RectInt r = intersect(rect, picture_.bounds());
    if (r.empty() || pending_.whole) return;
    // Many small rects cost more in upload calls than one rect around them.
    if (pending_.rects.size() >= 8) {
        // The ninth rect folds itself and the eight waiting ones into one, after which the list
        // fills up again.
        RectInt u = r;
        for (const RectInt& p : pending_.rects) u = unite(u, p);
        pending_.rects.assign(1, u);
        return;
    }
    pending_.rects.push_back(r);
}

void Texture::markAllDirty() {
    pending_.whole = true;
    pending_.rects.clear();
}

void Texture::release() {
    if (released_) return;
    // The registry is told while the picture is still there, and the guard above makes that happen
    // once.
    detail::textureReleased(this);
    released_ = true;
    picture_ = Picture();
    invalidateHandle();
}

}  // namespace engine
