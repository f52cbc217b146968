#pragma once
// Where a paint layer's pixels live: its own picture, or a window of a shared page canvas clipped by a
// label map (the pixels whose label is the layer's). Layers of one page share one canvas, so memory
// follows the page and not the number of layers; the clip keeps every layer inside its own pixels.
#include <cstdint>

#include "engine/core/Types.hpp"
#include "engine/image/Picture.hpp"

namespace engine {

struct PaintSurface {
    Picture* canvas = nullptr;  // RGBA8
    Vec2i offset{0, 0};         // canvas pixel of surface pixel (0, 0); the window lies inside the canvas
    int width = 0, height = 0;
    // Clip (none when labels is null): surface pixel (x, y) belongs to the surface when
    // labels[(y + labelOffset.y) * labelWidth + x + labelOffset.x] == label, inside the label map.
    const uint32_t* labels = nullptr;
    int labelWidth = 0, labelHeight = 0;
    Vec2i labelOffset{0, 0};
    uint32_t label = 0;
    // One more label-map index that belongs to the surface (a seed shared with another region); -1 none.
    int64_t extraIndex = -1;

    bool clipped() const { return labels != nullptr; }
    RectInt bounds() const { return {0, 0, width, height}; }
    // Pixel x of row y; x and y inside the surface.
    uint8_t* at(int x, int y) const {
        return canvas->row(y + offset.y) + static_cast<size_t>(x + offset.x) * 4;
    }
    // Coverage 255 (inside) or 0 of pixels [x0, x0 + n) of row y into out.
    void clipRow(int y, int x0, int n, uint8_t* out) const;
};

}  // namespace engine
