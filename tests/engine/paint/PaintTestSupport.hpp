#pragma once
#include <memory>

#include "engine/image/Picture.hpp"
#include "engine/paint/PaintLayer.hpp"

namespace painttest {

// An opaque white layer whose mask is the source's alpha (all 255).
inline std::unique_ptr<engine::PaintLayer> whiteLayer(int w, int h, engine::Vec2i origin = {0, 0}) {
    auto l = std::make_unique<engine::PaintLayer>();
    l->initialise(engine::Picture(w, h, engine::PixelFormat::RGBA8, {255, 255, 255, 255}), nullptr, origin);
    return l;
}

// A stroke of held points.
inline void stroke(engine::PaintLayer& l, std::initializer_list<engine::Vec2> pts, float pressure = 1.f) {
    l.down(*pts.begin());
    for (engine::Vec2 p : pts) l.held(p, pressure);
    l.up();
}

}  // namespace painttest
