#pragma once
// The mask picture of one region: its pixel box plus a 5-pixel transparent margin on every side, region
// pixels opaque, read from the split's label map row by row over the box.
#include "coloring/SplitTexture.hpp"
#include "engine/core/Types.hpp"
#include "engine/image/Picture.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

struct RegionMask {
    engine::Picture picture;      // RGBA8, (box width + 10) x (box height + 10)
    engine::Vec2i padding{0, 0};  // page pixel of the mask's bottom-left pixel
    engine::Vec2i centre{0, 0};   // page pixel the region object is centred on
};

inline constexpr int kMaskMargin = 5;

// Region pixels are opaque white, or the saved page pixel's colour where that pixel is fully opaque
// (saved must have the page's size; a saved pixel with alpha below 255 starts white, so a bad save
// never shrinks a region). An empty region gives a transparent 10 x 10 mask centred on the page.
RegionMask createRegionMask(const SplitTexture& split, const SplitRegion& region,
                            const engine::Picture* saved);

}  // namespace OrvoBase::Core::GameTemplates::Coloring
