#pragma once
// Fonts loaded from TrueType files, and their faces at one pixel size with a glyph atlas each.
// Backend types stay in Font.cpp.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.hpp"

namespace engine {

class Texture;
class FontFace;

class Font {
  public:
    // Loads (once per path) a font by file path, or by file name without extension from the system
    // font folders. Null, with a log line naming the font, when it cannot be read.
    static std::shared_ptr<Font> load(const std::string& pathOrName);
    // DejaVu Sans, then fonts with Arabic and other scripts: the chain used for missing glyphs.
    static std::shared_ptr<Font> defaultFont();
    static const std::vector<std::shared_ptr<Font>>& fallbackChain();
    // Drops every loaded font (tests).
    static void clearCache();

    ~Font();
    const std::string& path() const { return path_; }
    const std::string& familyName() const { return family_; }
    bool hasGlyph(uint32_t codepoint) const;
    // The face at a pixel size (shared, cached).
    FontFace& face(int pixelSize);

    struct Impl;

  private:
    Font() = default;
    std::string path_;
    std::string family_;
    std::unique_ptr<Impl> impl_;
    std::map<int, std::unique_ptr<FontFace>> faces_;
};

// Where a glyph's bitmap sits in the atlas and how it sits on the pen position.
struct GlyphInfo {
    RectInt atlasRect;   // pixels, origin bottom-left
    Vec2 bearing{0, 0};  // left and top of the bitmap relative to the pen on the baseline
    bool empty = true;   // spaces and glyphs without pixels
};

class FontFace {
  public:
    FontFace(Font& font, int pixelSize);
    ~FontFace();
    Font& font() const { return font_; }
    int pixelSize() const { return size_; }
    float ascender() const { return ascender_; }
    float descender() const { return descender_; }  // negative below the baseline
    float lineHeight() const { return lineHeight_; }
    // Rasterises on first use. Glyphs are cached in the atlas (white, coverage in alpha).
    const GlyphInfo& glyph(uint32_t glyphIndex);
    const std::shared_ptr<Texture>& atlas() const { return atlas_; }
    int atlasSize() const { return atlasSize_; }
    // Backend handles for the shaper.
    void* ftFace() const;
    void* hbFont() const;

  private:
    Font& font_;
    int size_;
    float ascender_ = 0, descender_ = 0, lineHeight_ = 0;
    void* face_ = nullptr;
    void* hb_ = nullptr;
    std::shared_ptr<Texture> atlas_;
    int atlasSize_ = 1024;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    std::map<uint32_t, GlyphInfo> glyphs_;
};

}  // namespace engine
