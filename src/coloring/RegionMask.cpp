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
    if (saved && (saved->width() != W || saved->height() != H || saved->format() != PixelFormat::RGBA8))
        saved = nullptr;
    const auto& labels = split.labels();
    const uint32_t label = region.label;
    auto put = [&](size_t n, uint8_t* dst) {
        const uint8_t* s = saved ? saved->data() + n * 4 : nullptr;
        if (s && s[3] == 255) std::memcpy(dst, s, 4);
        else dst[0] = dst[1] = dst[2] = dst[3] = 255;
    };
    for (int y = region.minY; y <= region.maxY; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(W);
        const uint32_t* lab = labels.data() + row;
        uint8_t* dst = out.picture.row(y - out.padding.y) + static_cast<size_t>(kMaskMargin) * 4;
        for (int x = region.minX; x <= region.maxX; ++x, dst += 4)
            if (lab[x] == label) put(row + static_cast<size_t>(x), dst);
    }
    if (region.extraPixel >= 0) {
        const size_t n = static_cast<size_t>(region.extraPixel);
        const int x = static_cast<int>(n % static_cast<size_t>(W)), y = static_cast<int>(n / static_cast<size_t>(W));
        put(n, out.picture.row(y - out.padding.y) + static_cast<size_t>(x - out.padding.x) * 4);
    }
    return out;
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
