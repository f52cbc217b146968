#pragma once
// The heavy pixel work of opening a page, as plain functions on plain data so the set-up can run them on
// worker threads: the region split, the shared page canvas (every region's pixels in one picture) and
// the regions' collider outlines. None of them touches engine objects or logs.
//
// Memory: the canvas is one RGBA picture of the page plus a kCanvasMargin border (4 bytes per page
// pixel) whatever the number of regions; outlines are traced from a temporary mask of one region's box at
// a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "coloring/SplitTexture.hpp"
#include "engine/core/Types.hpp"
#include "engine/image/Picture.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

// Transparent border around the page in the canvas: every region's box with its 5-pixel margin lies
// inside the canvas, so region sprites are plain rects of the one canvas texture.
inline constexpr int kCanvasMargin = 5;

// Where region i's mask rect lies (mask size, page pixel of its bottom-left pixel, the pixel the region
// object is centred on) and the pixel box holding every pixel of the region, in mask pixels.
struct RegionBox {
    engine::Vec2i size{0, 0};
    engine::Vec2i padding{0, 0};
    engine::Vec2i centre{0, 0};
    engine::RectInt pixels{};
};
RegionBox regionBox(const SplitRegion& r, int pageWidth, int pageHeight);

// The split of a page: the fillable map (freed at the end) and either every region from pixel 0 up or
// one region per seed pixel, in order.
std::shared_ptr<SplitTexture> splitPage(const engine::Picture& page, const std::vector<engine::Vec2i>* seeds);

// The page canvas, (W + 2 x kCanvasMargin) x (H + 2 x kCanvasMargin): region pixels opaque white or the
// saved pixel where that is fully opaque (saved: the page's size or none), everything else transparent.
engine::Picture composeCanvas(const SplitTexture& split, const engine::Picture* saved);

// Each region's outline in units around its sprite's pivot (the mask's centre pixel), as the polygon
// collider takes it.
using RegionOutline = std::vector<std::vector<engine::Vec2>>;
// Regions [first, last) of split.regions(), so the work can be shared out between tasks.
std::vector<RegionOutline> traceRegions(const SplitTexture& split, float pixelsPerUnit, size_t first = 0,
                                        size_t last = SIZE_MAX);

// The saved page composite: canvas pixels that are fully opaque, then line pixels with alpha 200 or more
// (lines of another size centred), at the page's size.
engine::Picture flattenCanvas(const engine::Picture& canvas, const engine::Picture* lines);

}  // namespace OrvoBase::Core::GameTemplates::Coloring
