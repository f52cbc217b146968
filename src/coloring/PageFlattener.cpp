/*
 * Composes a page by copying whole pixels from region layers and then from line art. Nothing is
 * blended: a later copy replaces what is there, so lines must be added after the regions they
 * cover.
 */
#include "coloring/PageFlattener.hpp"

#include <algorithm>
#include <cstring>

namespace OrvoBase::Core::GameTemplates::Coloring {

using namespace engine;

// A layer whose size differs from its mask, or that is not RGBA8, is skipped without a message.
void PageFlattener::addRegion(const Picture& layer, const Picture& mask, Vec2i padding) {
    if (layer.width() != mask.width() || layer.height() != mask.height()) return;
    if (layer.format() != PixelFormat::RGBA8) return;
    const bool maskRgba = mask.format() == PixelFormat::RGBA8;
    const int W = page_.width(), H = page_.height();
    // Clips in layer coordinates: with padding -5, a layer 50 wide on a page 100 wide copies
    // columns 5 to 49.
    const int x0 = std::max(0, -padding.x), x1 = std::min(layer.width(), W - padding.x);
    const int y0 = std::max(0, -padding.y), y1 = std::min(layer.height(), H - padding.y);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* src = layer.row(y);
        const uint8_t* m = mask.row(y);
        // Offsets stay signed: a layer may start left of the page (negative padding).
        uint8_t* dst = page_.row(y + padding.y);
        for (int x = x0; x < x1; ++x) {
            const uint8_t ma = maskRgba ? m[x * 4 + 3] : m[x];
            if (ma == 255 && src[x * 4 + 3] == 255) std::memcpy(dst + (x + padding.x) * 4, src + x * 4, 4);
        }
    }
}

void PageFlattener::addLines(const Picture& lines) {
    if (lines.empty()) return;
    const Picture* src = &lines;
    // Declared outside the branch because src may point at it for the rest of the method.
    Picture converted;
    if (lines.format() != PixelFormat::RGBA8) {
        converted = lines.converted(PixelFormat::RGBA8);
        src = &converted;
    }
    const int W = page_.width(), H = page_.height();
    const int ox = (W - src->width()) / 2, oy = (H - src->height()) / 2;
    const int x0 = std::max(0, -ox), x1 = std::min(src->width(), W - ox);
    const int y0 = std::max(0, -oy), y1 = std::min(src->height(), H - oy);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* s = src->row(y);
        uint8_t* dst = page_.row(y + oy);
        for (int x = x0; x < x1; ++x)
            if (s[x * 4 + 3] >= 200) std::memcpy(dst + (x + ox) * 4, s + x * 4, 4);
    }
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
