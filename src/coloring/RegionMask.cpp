/*
 * Cuts one region of the split page out into a picture of its own and records where that picture
 * sits on the page. The region's box limits the scan, the label map decides which pixels belong,
 * and a usable saved page supplies their colours. Row and column offsets all go through padding,
 * so a page pixel minus padding is its mask pixel.
 */
#include "coloring/RegionMask.hpp"

#include <cstring>

namespace OrvoBase::Core::GameTemplates::Coloring {

using namespace engine;

RegionMask createRegionMask(const SplitTexture& split, const SplitRegion& region, const Picture* saved) {
    RegionMask out;
    const int W = split.width(), H = split.height();
    if (region.empty()) {
        out.picture = Picture(2 * kMaskMargin, 2 * kMaskMargin);
        out.padding = {W / 2 - kMaskMargin, H / 2 - kMaskMargin};
        out.centre = {W / 2, H / 2};
        return out;
    }
    const int mw = region.maxX - region.minX + 2 * kMaskMargin;
    const int mh = region.maxY - region.minY + 2 * kMaskMargin;
    out.padding = {region.minX - kMaskMargin, region.minY - kMaskMargin};
    out.centre = {region.minX - kMaskMargin + mw / 2, region.minY - kMaskMargin + mh / 2};
    out.picture = Picture(mw, mh);
    // Saved pixels are looked up by page pixel index times four bytes, so a picture of another
    // size or format would be read at the wrong places. It is ignored and the region starts white.
    if (saved && (saved->width() != W || saved->height() != H || saved->format() != PixelFormat::RGBA8))
        saved = nullptr;
    const auto labels = split.labels();
    const uint32_t label = region.label;
    constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
    auto put = [&](size_t n, uint8_t* dst) {
        uint32_t v = kOpaqueWhite;
        if (saved) {
            const uint8_t* s = saved->data() + n * 4;
            if (s[3] == 255) std::memcpy(&v, s, 4);
        }
        std::memcpy(dst, &v, 4);
    };
    for (int y = region.minY; y <= region.maxY; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(W);
        const uint32_t* lab = labels.data() + row;
        uint8_t* dst = out.picture.row(y - out.padding.y) + static_cast<size_t>(kMaskMargin) * 4;
        if (!saved) {
            for (int x = region.minX; x <= region.maxX; ++x)
                if (lab[x] == label)
                    std::memcpy(dst + static_cast<size_t>(x - region.minX) * 4, &kOpaqueWhite, 4);
        } else {
            for (int x = region.minX; x <= region.maxX; ++x)
                if (lab[x] == label)
                    put(row + static_cast<size_t>(x), dst + static_cast<size_t>(x - region.minX) * 4);
        }
    }
    // The label map gives this seed pixel to another region, so the loop above passed it by and it
    // is written on its own. With W = 100, index 705 is x = 5, y = 7.
    if (region.extraPixel >= 0) {
        const size_t n = static_cast<size_t>(region.extraPixel);
        const int x = static_cast<int>(n % static_cast<size_t>(W)),
                  y = static_cast<int>(n / static_cast<size_t>(W));
        put(n, out.picture.row(y - out.padding.y) + static_cast<size_t>(x - out.padding.x) * 4);
    }
    return out;
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
