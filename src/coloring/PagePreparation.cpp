/*
 * Does the pixel work behind opening and saving a colouring page. splitPage labels the regions,
 * and its result feeds both composeCanvas, which paints them into one bordered picture, and
 * traceRegions, which turns them into outlines. flattenCanvas goes the other way, removing the
 * border and laying the line art on top. Labels are stored per page pixel, so canvas positions are
 * shifted by the border.
 */
#include "coloring/PagePreparation.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "coloring/PageFlattener.hpp"
#include "coloring/RegionMask.hpp"
#include "engine/physics2d/Geometry2D.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

using namespace engine;

// With a margin of 5, a region spanning columns 10 to 19 gets width 19, padding 5 and centre 14;
// its pixels start at mask column 5 and are 10 wide.
RegionBox regionBox(const SplitRegion& r, int W, int H) {
    RegionBox b;
    // An empty region still gets a valid box, two margins wide and high, in the middle of the
    // page.
    if (r.empty()) {
        b.size = {2 * kMaskMargin, 2 * kMaskMargin};
        b.padding = {W / 2 - kMaskMargin, H / 2 - kMaskMargin};
        b.centre = {W / 2, H / 2};
        return b;
    }
    b.size = {r.maxX - r.minX + 2 * kMaskMargin, r.maxY - r.minY + 2 * kMaskMargin};
    b.padding = {r.minX - kMaskMargin, r.minY - kMaskMargin};
    b.centre = {b.padding.x + b.size.x / 2, b.padding.y + b.size.y / 2};
    b.pixels = {kMaskMargin, kMaskMargin, r.maxX - r.minX + 1, r.maxY - r.minY + 1};
    // The index counts row by row: on a page 100 wide, 1234 is column 34, row 12. Only the pixel
    // rect grows to include it, not the box size.
    if (r.extraPixel >= 0) {
        const int x = static_cast<int>(r.extraPixel % W) - b.padding.x;
        const int y = static_cast<int>(r.extraPixel / W) - b.padding.y;
        b.pixels = unite(b.pixels, RectInt{x, y, 1, 1});
    }
    return b;
}

std::shared_ptr<SplitTexture> splitPage(const Picture& page, const std::vector<Vec2i>* seeds) {
    auto split = std::make_shared<SplitTexture>(SplitTexture::fillableMap(page), page.width(), page.height());
    if (!seeds) {
        split->autoSplit();
    } else {
        for (const Vec2i& p : *seeds) {
            SplitRegion r;
            split->split(p.x, p.y, r);
            // Kept whatever split returns, so that region i still belongs to seed i.
            split->keepRegion(r);
        }
    }
    split->releaseFillable();
    return split;
}

Picture composeCanvas(const SplitTexture& split, const Picture* saved) {
    const int W = split.width(), H = split.height(), m = kCanvasMargin;
    Picture canvas(W + 2 * m, H + 2 * m);
    // A saved picture that does not match in size or format is ignored as a whole, and every
    // region starts white.
    if (saved && (saved->width() != W || saved->height() != H || saved->format() != PixelFormat::RGBA8))
        saved = nullptr;
    const auto labels = split.labels();
    constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
    for (int y = 0; y < H; ++y) {
        const uint32_t* lab = labels.data() + static_cast<size_t>(y) * W;
        uint32_t* dst = reinterpret_cast<uint32_t*>(canvas.row(y + m)) + m;
        const uint32_t* s = saved ? reinterpret_cast<const uint32_t*>(saved->row(y)) : nullptr;
        for (int x = 0; x < W; ++x) {
            const uint32_t l = lab[x];
            // Skipped pixels keep the canvas's initial transparency.
            if (l == SplitTexture::kNone || l == SplitTexture::kDropped) continue;
            uint32_t v = kOpaqueWhite;
            // Only fully opaque saved colours apply, so a bad save never shrinks a region.
            if (s && reinterpret_cast<const uint8_t*>(s + x)[3] == 255) v = s[x];
            dst[x] = v;
        }
    }
    // Seeds shared with an earlier region already hold that region's label and pixel.
    return canvas;
}

namespace {
constexpr int kOutlineCell = 128;
}  // namespace

// Pushes one entry per region, empty if there is nothing to trace, so entry k belongs to region
// first + k and the results of several tasks can be joined in order.
std::vector<RegionOutline> traceRegions(const SplitTexture& split, float ppu, size_t first, size_t last) {
    const int W = split.width(), H = split.height();
    const auto labels = split.labels();
    std::vector<RegionOutline> out;
    last = std::min(last, split.regions().size());
    // The sizes are unsigned, so the subtraction would wrap if first lay beyond last.
    out.reserve(last > first ? last - first : 0);
    std::vector<uint8_t> mask;
    for (size_t i = first; i < last; ++i) {
        const SplitRegion& r = split.regions()[i];
        const RegionBox b = regionBox(r, W, H);
        RegionOutline paths;
        if (!r.empty() && ppu > 0.f) {
            mask.assign(static_cast<size_t>(b.size.x) * b.size.y, 0);
            for (int y = r.minY; y <= r.maxY; ++y) {
                const uint32_t* lab = labels.data() + static_cast<size_t>(y) * W;
                // Shifted back by the padding so the loop can index with page columns: with
                // padding 5, page column 10 writes mask column 5.
                uint8_t* row = mask.data() + static_cast<size_t>(y - b.padding.y) * b.size.x - b.padding.x;
                for (int x = r.minX; x <= r.maxX; ++x) row[x] = lab[x] == r.label ? 255 : 0;
            }
            // Set separately because the label test above may not cover this pixel. It must lie
            // inside the box, or the write would miss the mask.
            if (r.extraPixel >= 0) {
                const int x = static_cast<int>(r.extraPixel % W), y = static_cast<int>(r.extraPixel / W);
                mask[static_cast<size_t>(y - b.padding.y) * b.size.x + (x - b.padding.x)] = 255;
            }
            const Vec2 pivot{std::floor(b.size.x / 2.f), std::floor(b.size.y / 2.f)};
            // Traced cell by cell: every loop stays inside one cell, so the physics shapes made from it
            // are small and do not overlap other regions' shapes across the page (nested rings would
            // otherwise give thousands of page-wide triangles). Cells are disjoint, so the even-odd
            // test over all loops is still exact.
            for (int cy = 0; cy < b.size.y; cy += kOutlineCell)
                for (int cx = 0; cx < b.size.x; cx += kOutlineCell) {
                    // Cells at the far edges are cut to the box: a width of 300 gives 128, 128 and
                    // 44.
                    const int cw = std::min(kOutlineCell, b.size.x - cx),
                              ch = std::min(kOutlineCell, b.size.y - cy);
                    const uint8_t* cell = mask.data() + static_cast<size_t>(cy) * b.size.x + cx;
                    bool any = false;
                    for (int y = 0; y < ch && !any; ++y)
                        any = std::memchr(cell + static_cast<size_t>(y) * b.size.x, 255,
                                          static_cast<size_t>(cw));
                    if (!any) continue;
                    const Vec2 origin{static_cast<float>(cx), static_cast<float>(cy)};
                    // The stride is the box width, since the cell is a window into the larger
                    // mask.
                    for (auto& loop : geom2d::traceAlpha(cell, cw, ch, b.size.x, 0)) {
                        auto s = geom2d::simplifyClosed(loop, 1.f);
                        // Cell vertex (2, 3) with origin (128, 0), pivot (100, 50) and 100 pixels
                        // per unit becomes (0.3, -0.47). Simplifying comes first, so its tolerance
                        // is in pixels.
                        for (auto& v : s) v = (v + origin - pivot) / ppu;
                        paths.push_back(std::move(s));
                    }
                }
        }
        out.push_back(std::move(paths));
    }
    (void)H;
    return out;
}

// Partly transparent canvas pixels are left out, not blended. A canvas no larger than its own
// border yields an empty picture.
Picture flattenCanvas(const Picture& canvas, const Picture* lines) {
    const int m = kCanvasMargin;
    const int W = canvas.width() - 2 * m, H = canvas.height() - 2 * m;
    if (W <= 0 || H <= 0) return {};
    PageFlattener flat(W, H);
    Picture& page = flat.picture();
    for (int y = 0; y < H; ++y) {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(canvas.row(y + m)) + m;
        uint32_t* d = reinterpret_cast<uint32_t*>(page.row(y));
        for (int x = 0; x < W; ++x)
            if (reinterpret_cast<const uint8_t*>(s + x)[3] == 255) d[x] = s[x];
    }
    if (lines) flat.addLines(*lines);
    return flat.take();
}

}  // namespace OrvoBase::Core::GameTemplates::Coloring
