#include "engine/ui/Font.hpp"

#include <ft2build.h>

#include <filesystem>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include "engine/assets/Catalog.hpp"
#include "engine/core/Log.hpp"
#include "engine/image/Picture.hpp"
#include "engine/render/Texture.hpp"

namespace engine {

namespace {
FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) log::error("FreeType could not be initialised; text draws nothing");
        return l;
    }();
    return lib;
}

std::map<std::string, std::shared_ptr<Font>>& cache() {
    static std::map<std::string, std::shared_ptr<Font>> c;
    return c;
}

const char* const kFontFolders[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/noto",
                                    "/usr/share/fonts/opentype/noto", "/usr/share/fonts/truetype"};

std::string resolve(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_regular_file(name, ec)) return name;
    // Fonts copied into the content pack first, then the system's.
    const std::string& root = Catalog::get().root();
    if (!root.empty())
        for (const char* sub : {"fonts", "resources/fonts", ""})
            for (const char* ext : {"", ".ttf", ".otf"}) {
                fs::path p = fs::path(root) / sub / (name + ext);
                if (fs::is_regular_file(p, ec)) return p.string();
            }
    for (const char* dir : kFontFolders)
        for (const char* ext : {"", ".ttf", ".otf"}) {
            fs::path p = fs::path(dir) / (name + ext);
            if (fs::is_regular_file(p, ec)) return p.string();
        }
    return {};
}
}  // namespace

struct Font::Impl {
    FT_Face face = nullptr;
    ~Impl() {
        if (face) FT_Done_Face(face);
    }
};

Font::~Font() = default;

std::shared_ptr<Font> Font::load(const std::string& pathOrName) {
    if (auto it = cache().find(pathOrName); it != cache().end()) return it->second;
    std::string path = resolve(pathOrName);
    if (path.empty() || !library()) {
        log::error(format("Font \"{0}\" not found", pathOrName));
        return nullptr;
    }
    if (auto it = cache().find(path); it != cache().end()) {
        cache()[pathOrName] = it->second;
        return it->second;
    }
    auto impl = std::make_unique<Impl>();
    if (FT_New_Face(library(), path.c_str(), 0, &impl->face) != 0) {
        log::error(format("Font file \"{0}\" could not be read", path));
        return nullptr;
    }
    std::shared_ptr<Font> f(new Font());
    f->path_ = path;
    f->family_ = impl->face->family_name ? impl->face->family_name : "";
    f->impl_ = std::move(impl);
    cache()[pathOrName] = f;
    cache()[path] = f;
    return f;
}

std::shared_ptr<Font> Font::defaultFont() {
    static std::shared_ptr<Font> f = load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return f;
}

const std::vector<std::shared_ptr<Font>>& Font::fallbackChain() {
    static std::vector<std::shared_ptr<Font>> chain = [] {
        std::vector<std::shared_ptr<Font>> c;
        for (const char* name : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
                                 "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf",
                                 "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf"}) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(name, ec)) continue;
            if (auto f = load(name)) c.push_back(f);
        }
        return c;
    }();
    return chain;
}

void Font::clearCache() { cache().clear(); }

bool Font::hasGlyph(uint32_t cp) const {
    return impl_ && impl_->face && FT_Get_Char_Index(impl_->face, cp) != 0;
}

FontFace& Font::face(int pixelSize) {
    pixelSize = std::max(1, pixelSize);
    auto& slot = faces_[pixelSize];
    if (!slot) slot = std::make_unique<FontFace>(*this, pixelSize);
    return *slot;
}

FontFace::FontFace(Font& font, int pixelSize) : font_(font), size_(pixelSize) {
    FT_Face f = nullptr;
    if (library() && FT_New_Face(library(), font.path().c_str(), 0, &f) == 0) {
        FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixelSize));
        face_ = f;
        hb_ = hb_ft_font_create_referenced(f);
        hb_ft_font_set_load_flags(static_cast<hb_font_t*>(hb_), FT_LOAD_DEFAULT);
        ascender_ = static_cast<float>(f->size->metrics.ascender) / 64.f;
        descender_ = static_cast<float>(f->size->metrics.descender) / 64.f;
        lineHeight_ = static_cast<float>(f->size->metrics.height) / 64.f;
    } else {
        log::error(format("Font file \"{0}\" could not be opened at size {1}", font.path(), pixelSize));
        ascender_ = static_cast<float>(pixelSize) * 0.8f;
        descender_ = -static_cast<float>(pixelSize) * 0.2f;
        lineHeight_ = static_cast<float>(pixelSize);
    }
    atlasSize_ = pixelSize > 48 ? 2048 : 1024;
    atlas_ = Texture::create(Picture(atlasSize_, atlasSize_, PixelFormat::RGBA8, {255, 255, 255, 0}),
                             format("glyphs {0} {1}", font.familyName(), pixelSize));
}

FontFace::~FontFace() {
    if (hb_) hb_font_destroy(static_cast<hb_font_t*>(hb_));  // releases the FreeType face too
}

void* FontFace::ftFace() const { return face_; }
void* FontFace::hbFont() const { return hb_; }

const GlyphInfo& FontFace::glyph(uint32_t index) {
    if (auto it = glyphs_.find(index); it != glyphs_.end()) return it->second;
    GlyphInfo& g = glyphs_[index];
    auto* f = static_cast<FT_Face>(face_);
    if (!f || !atlas_ || FT_Load_Glyph(f, index, FT_LOAD_RENDER) != 0) return g;
    FT_GlyphSlot s = f->glyph;
    const FT_Bitmap& bm = s->bitmap;
    int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    g.bearing = {static_cast<float>(s->bitmap_left), static_cast<float>(s->bitmap_top)};
    if (w == 0 || h == 0) return g;
    // Shelf packing with a one-pixel gutter, from the top of the atlas down.
    if (shelfX_ + w + 1 > atlasSize_) {
        shelfY_ += shelfH_ + 1;
        shelfX_ = 1;
        shelfH_ = 0;
    }
    if (shelfY_ + h + 1 > atlasSize_) {
        log::warning(format("Glyph atlas of {0} at {1} px is full", font_.familyName(), size_));
        return g;
    }
    int x = shelfX_, yTop = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    Picture& pic = atlas_->pixels();
    // Rows of the picture are bottom-up; the glyph's top row goes highest.
    int yBottom = atlasSize_ - yTop - h;
    for (int r = 0; r < h; ++r) {
        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
        uint8_t* dst = pic.row(yBottom + (h - 1 - r)) + static_cast<size_t>(x) * 4;
        for (int c = 0; c < w; ++c) {
            uint8_t v =
                bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[c >> 3] >> (7 - (c & 7))) & 1) * 255 : src[c];
            dst[c * 4 + 0] = 255;
            dst[c * 4 + 1] = 255;
            dst[c * 4 + 2] = 255;
            dst[c * 4 + 3] = v;
        }
    }
    g.atlasRect = {x, yBottom, w, h};
    g.empty = false;
    atlas_->markDirty(g.atlasRect);
    return g;
}

}  // namespace engine
