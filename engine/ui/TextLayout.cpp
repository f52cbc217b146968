/*
 * Lays out text one paragraph at a time, split at newlines. Each paragraph gets bidi levels and a
 * font per character, grouped into runs; the runs are measured, cut into lines, and then put in
 * visual order and shaped again line by line. Indices are relative to the paragraph until a glyph
 * is stored, when the paragraph's start is added. Glyphs are rasterised at a whole pixel size,
 * while positions and widths are kept in layout units.
 */
#include "engine/ui/TextLayout.hpp"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/Font.hpp"

namespace engine {

// The lead byte gives the sequence length and each following byte adds six bits: C3 A9 starts as 3
// and becomes 3 * 64 + 0x29 = 0xE9.
std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c >> 3) == 30) {
            cp = c & 0x07;
            extra = 3;
        } else {
            // A byte that cannot start a sequence becomes one replacement character.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + static_cast<size_t>(k) >= s.size() || (static_cast<unsigned char>(s[i + k]) >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        // Only the lead byte is skipped, so decoding resumes at the very next byte. E2 82 at the
        // end of the string therefore gives two replacement characters.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::vector<int> TextLayoutResult::visualClusters(int line) const {
    std::vector<int> out;
    for (const auto& g : glyphs)
        if (g.line == line) out.push_back(g.cluster);
    return out;
}

namespace {

// A stretch shaped in one call, so it must have a single font and a single direction; odd levels
// run right to left.
struct Run {
    int start, end;  // [start, end) in the paragraph
    int level;
    Font* font;
};

// A glyph with its measures already in layout units; cluster is an index into the paragraph.
struct ShapedGlyph {
    uint32_t glyph;
    int cluster;
    float advance, xOffset, yOffset;
};

// Spaces, combining marks and invisible characters stay with the font before them. Otherwise an
// accent could be split from its base letter into another run and could not be placed on it.
bool keepsPreviousFont(char32_t cp) {
    auto cat = hb_unicode_general_category(hb_unicode_funcs_get_default(), cp);
    return cp == ' ' || cp == '\t' || cat == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           cat == HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR || cat == HB_UNICODE_GENERAL_CATEGORY_FORMAT ||
           cat == HB_UNICODE_GENERAL_CATEGORY_CONTROL;
}

// Tries the primary font again for each character that does not keep the previous one, so text
// returns to it after a fallback stretch. If no font has the character, the primary one is used.
Font* fontFor(char32_t cp, Font* primary, Font* previous) {
    if (previous && keepsPreviousFont(cp)) return previous;
    if (primary->hasGlyph(cp)) return primary;
    for (const auto& f : Font::fallbackChain())
        if (f.get() != primary && f->hasGlyph(cp)) return f.get();
    return primary;
}

void shapeRun(const std::u32string& para, int start, int end, bool rtl, FontFace& face, float unit,
              std::vector<ShapedGlyph>& out) {
    out.clear();
    auto* font = static_cast<hb_font_t*>(face.hbFont());
    if (!font || end <= start) return;
    hb_buffer_t* buf = hb_buffer_create();
    // The whole paragraph is passed with the run as a window into it, so HarfBuzz sees the
    // neighbouring characters and reports clusters as paragraph indices.
    hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(para.data()), static_cast<int>(para.size()),
                        static_cast<unsigned>(start), end - start);
    hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // Fills in script and language only; the direction set above is kept.
    hb_buffer_guess_segment_properties(buf);
    hb_shape(font, buf, nullptr, 0);
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    out.reserve(n);
    // Positions come in 64ths of a pixel: an advance of 640 with a unit of 0.5 is 5 layout units.
    // Right-to-left runs already come out left to right.
    for (unsigned i = 0; i < n; ++i)
        out.push_back({info[i].codepoint, static_cast<int>(info[i].cluster), pos[i].x_advance / 64.f * unit,
                       pos[i].x_offset / 64.f * unit, pos[i].y_offset / 64.f * unit});
    hb_buffer_destroy(buf);
}

}  // namespace

TextLayoutResult layoutText(const std::string& utf8, const TextSettings& s) {
    TextLayoutResult res;
    std::shared_ptr<Font> primaryOwner = s.font ? s.font : Font::defaultFont();
    Font* primary = primaryOwner.get();
    // With no font at all the result is empty, with zero height and no lines.
    if (!primary) return res;
    float ppu = s.pixelsPerUnit > 0 ? s.pixelsPerUnit : 1.f;
    // The unit is derived from the rounded pixel size, so rounding does not change the text's
    // size. Size 14 at 1.3 pixels per unit gives 18 pixels and a unit of 14/18.
    int px = std::max(1, static_cast<int>(std::lround(s.fontSize * ppu)));
    float unit = s.fontSize / static_cast<float>(px);  // layout units per pixel
    FontFace& primaryFace = primary->face(px);
    // Line metrics come from the primary font alone; a taller fallback glyph does not push lines
    // apart.
    res.lineHeight = primaryFace.lineHeight() * unit * s.lineSpacing;
    res.ascender = primaryFace.ascender() * unit;
    res.text = decodeUtf8(utf8);

    int line = 0;
    size_t paraStart = 0;
    std::vector<ShapedGlyph> shaped;
    // The comparison includes the end, so an empty string still gives one line and "a\n" gives
    // two.
    while (paraStart <= res.text.size()) {
        size_t paraEnd = res.text.find(U'\n', paraStart);
        if (paraEnd == std::u32string::npos) paraEnd = res.text.size();
        std::u32string para = res.text.substr(paraStart, paraEnd - paraStart);
        int n = static_cast<int>(para.size());

        // Bidi levels.
        std::vector<FriBidiLevel> levels(static_cast<size_t>(n), 0);
        bool rtlPara = false;
        if (n > 0) {
            std::vector<FriBidiCharType> types(static_cast<size_t>(n));
            std::vector<FriBidiBracketType> brackets(static_cast<size_t>(n));
            auto* str = reinterpret_cast<const FriBidiChar*>(para.data());
            fribidi_get_bidi_types(str, n, types.data());
            fribidi_get_bracket_types(str, n, types.data(), brackets.data());
            // A neutral base lets FriBidi choose the paragraph's direction from its text and write
            // it back here.
            FriBidiParType base = FRIBIDI_PAR_ON;
            if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()))
                std::fill(levels.begin(), levels.end(), 0);
            rtlPara = FRIBIDI_IS_RTL(base);
        }
        if (paraStart == 0) res.rightToLeftParagraph = rtlPara;

        // Runs of one level and one font.
        std::vector<Run> runs;
        // Starts empty in each paragraph, so a leading space takes the primary font if that has
        // it.
        Font* prev = nullptr;
        for (int i = 0; i < n; ++i) {
            Font* f = fontFor(para[static_cast<size_t>(i)], primary, prev);
            prev = f;
            int lv = levels[static_cast<size_t>(i)];
            if (!runs.empty() && runs.back().level == lv && runs.back().font == f)
                runs.back().end = i + 1;
            else
                runs.push_back({i, i + 1, lv, f});
        }

        // Advances per character for wrapping.
        std::vector<float> adv(static_cast<size_t>(n), 0.f);
        if (s.wrap) {
            for (const Run& r : runs) {
                shapeRun(para, r.start, r.end, r.level % 2 == 1, r.font->face(px), unit, shaped);
                for (auto& g : shaped)
                    if (g.cluster >= 0 && g.cluster < n) adv[static_cast<size_t>(g.cluster)] += g.advance;
            }
        }

        // Greedy line breaks at spaces; a word longer than the width breaks where it overflows.
        std::vector<std::pair<int, int>> lines;
        if (!s.wrap || n == 0) {
            lines.push_back({0, n});
        } else {
            // With characters 10 wide and a width of 45, "ab cde" reaches 50 at the d. The line is
            // cut after the space, giving [0, 3) and [3, 6), and the new line starts with a width
            // of 20 for "cd".
            int start = 0, lastBreak = -1;
            float w = 0;
            for (int i = 0; i < n; ++i) {
                char32_t c = para[static_cast<size_t>(i)];
                // A space may overflow without breaking the line, since trailing spaces are
                // trimmed later.
                if (c == ' ') {
                    lastBreak = i + 1;
                    w += adv[static_cast<size_t>(i)];
                    continue;
                }
                w += adv[static_cast<size_t>(i)];
                // The tolerance keeps rounding from wrapping text that fits exactly. Requiring i >
                // start leaves at least one character on each line, so even a width of 0 makes
                // progress.
                if (w > s.wrapWidth + 0.001f && i > start) {
                    int cut = lastBreak > start ? lastBreak : i;
                    lines.push_back({start, cut});
                    start = cut;
                    lastBreak = -1;
                    w = 0;
                    for (int k = start; k <= i; ++k) w += adv[static_cast<size_t>(k)];
                }
            }
            lines.push_back({start, n});
        }

        for (auto [a, b] : lines) {
            // Trailing spaces take no room.
            int visibleEnd = b;
            while (visibleEnd > a && para[static_cast<size_t>(visibleEnd - 1)] == ' ') --visibleEnd;
            // Runs are clipped to the line first, because the visual order depends on where the
            // line was cut.
            std::vector<Run> lr;
            for (const Run& r : runs) {
                int s0 = std::max(r.start, a), s1 = std::min(r.end, visibleEnd);
                if (s0 < s1) lr.push_back({s0, s1, r.level, r.font});
            }
            // Visual order of the runs: reverse every sequence at or above each odd level, highest first.
            int maxLevel = 0, minOdd = 1000;
            for (auto& r : lr) {
                maxLevel = std::max(maxLevel, r.level);
                if (r.level % 2 == 1) minOdd = std::min(minOdd, r.level);
            }
            // Runs A to E with levels 0, 1, 2, 1, 0: level 2 reverses C alone, level 1 turns B C D
            // into D C B, and the line reads A D C B E.
            for (int lvl = maxLevel; lvl >= minOdd && lvl > 0; --lvl) {
                size_t i = 0;
                while (i < lr.size()) {
                    if (lr[i].level >= lvl) {
                        size_t j = i;
                        while (j < lr.size() && lr[j].level >= lvl) ++j;
                        std::reverse(lr.begin() + static_cast<std::ptrdiff_t>(i),
                                     lr.begin() + static_cast<std::ptrdiff_t>(j));
                        i = j;
                    } else {
                        ++i;
                    }
                }
            }
            float x = 0;
            float baseline = res.ascender + static_cast<float>(line) * res.lineHeight;
            for (const Run& r : lr) {
                FontFace& face = r.font->face(px);
                bool rtl = r.level % 2 == 1;
                // Shaped again rather than reusing the measured advances, because a cut can change
                // the glyphs at the line's ends.
                shapeRun(para, r.start, r.end, rtl, face, unit, shaped);
                for (auto& g : shaped) {
                    // The result keeps a plain pointer to the face, which must outlive it.
                    // HarfBuzz offsets point up and the pen's y points down, so the offset is
                    // subtracted.
                    res.glyphs.push_back({&face,
                                          g.glyph,
                                          {x + g.xOffset, baseline - g.yOffset},
                                          static_cast<int>(paraStart) + g.cluster,
                                          line,
                                          rtl});
                    x += g.advance;
                }
            }
            // Added for blank lines too, so the vector can be indexed by line number.
            res.lineWidths.push_back(x);
            res.width = std::max(res.width, x);
            ++line;
        }
        if (paraEnd >= res.text.size()) break;
        paraStart = paraEnd + 1;
    }
    res.height = static_cast<float>(line) * res.lineHeight;
    return res;
}

}  // namespace engine
