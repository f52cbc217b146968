#pragma once
// Turns a UTF-8 string into positioned glyphs: bidirectional ordering (FriBidi), font fallback per
// character, shaping (HarfBuzz) and greedy word wrapping. Right-to-left runs come out in visual order.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Types.hpp"

namespace engine {

class Font;
class FontFace;

struct TextSettings {
    std::shared_ptr<Font> font;  // null: the default font
    float fontSize = 14.f;       // in layout units
    float pixelsPerUnit = 1.f;   // glyphs are rasterised at fontSize * pixelsPerUnit pixels
    float lineSpacing = 1.f;
    bool wrap = false;
    float wrapWidth = 0.f;  // layout units, used when wrap is on
};

struct LaidGlyph {
    FontFace* face = nullptr;
    uint32_t glyph = 0;
    Vec2 pen{0, 0};   // baseline origin, layout units, x right and y down from the block's top-left
    int cluster = 0;  // index of the first character (code point) it shows
    int line = 0;
    bool rightToLeft = false;
};

struct TextLayoutResult {
    std::u32string text;            // the code points, in logical order, lines joined by '\n'
    std::vector<LaidGlyph> glyphs;  // visual order within each line, lines top to bottom
    std::vector<float> lineWidths;
    float lineHeight = 0;
    float ascender = 0;
    float width = 0;                    // widest line
    float height = 0;                   // lines x line height
    bool rightToLeftParagraph = false;  // of the first paragraph
    // Cluster indices of the glyphs of one line, left to right (tests read the visual order).
    std::vector<int> visualClusters(int line) const;
};

TextLayoutResult layoutText(const std::string& utf8, const TextSettings& settings);

std::u32string decodeUtf8(const std::string& s);

}  // namespace engine
