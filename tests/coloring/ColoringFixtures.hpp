#pragma once
// Small line-art pages made in code and a page object with the colouring engine on it.
#include <string>
#include <vector>

#include "coloring/ColoringMultipleSprites.hpp"
#include "coloring/RegionPointerRelay.hpp"
#include "engine/core/Object.hpp"
#include "engine/image/Picture.hpp"
#include "engine/paint/Painter.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/Texture.hpp"
#include "support/EngineTest.hpp"
#include "support/TempFolders.hpp"

namespace coloring_test {

using namespace OrvoBase::Core::GameTemplates::Coloring;
using engine::Color32;
using engine::Picture;
using engine::Vec2;

inline constexpr Color32 kWhite{255, 255, 255, 255};
inline constexpr Color32 kLine{0, 0, 0, 255};

// A page from rows of characters, top row first: '.' white (fillable), '#' black line, ' ' transparent.
inline Picture pageFromRows(const std::vector<std::string>& rows) {
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    Picture p(w, h);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            char c = rows[static_cast<size_t>(r)][static_cast<size_t>(x)];
            p.setPixel(x, h - 1 - r, c == '.' ? kWhite : c == '#' ? kLine : Color32{0, 0, 0, 0});
        }
    return p;
}

// A page of w x h with a vertical line at column lineX: region 0 left, region 1 right.
inline Picture twoRegionPage(int w, int h, int lineX) {
    Picture p(w, h, engine::PixelFormat::RGBA8, kWhite);
    for (int y = 0; y < h; ++y) p.setPixel(lineX, y, kLine);
    return p;
}

struct PageObject {
    engine::Object* object = nullptr;
    engine::SpriteRenderer* renderer = nullptr;
    ColoringMultipleSprites* engine = nullptr;
};

// A page object at the origin; 1 pixel per unit so world points are page pixels minus half the page.
inline PageObject makePage(const Picture& picture, const std::string& spriteName,
                           bool initializeOnStart = true, int sortingOrder = 0) {
    PageObject out;
    out.object = engine::Object::create("Page");
    out.renderer = out.object->addComponent<engine::SpriteRenderer>();
    auto tex = engine::Texture::create(picture, spriteName);
    out.renderer->sprite = engine::Sprite::create(
        tex, {0, 0, static_cast<float>(picture.width()), static_cast<float>(picture.height())}, {0.5f, 0.5f},
        1.f, spriteName);
    out.renderer->sortingOrder = sortingOrder;
    out.engine = out.object->addComponent<ColoringMultipleSprites>();
    out.engine->InitializeOnStart = initializeOnStart;
    return out;
}

// World (and, without a camera, screen) point of a page pixel's centre.
inline Vec2 pixelPoint(const Picture& page, int x, int y) {
    return {static_cast<float>(x) + 0.5f - static_cast<float>(page.width()) * 0.5f,
            static_cast<float>(y) + 0.5f - static_cast<float>(page.height()) * 0.5f};
}

inline RegionPointerRelay* relayOf(ColoringMultipleSprites& e, int i) {
    return e.regionObject(i) ? e.regionObject(i)->getComponent<RegionPointerRelay>() : nullptr;
}

// The region's pixel at a page pixel (transparent outside the region), from the on-demand read-back.
inline Color32 layerAt(ColoringMultipleSprites& e, int i, int x, int y) {
    auto pad = e.paddings()[static_cast<size_t>(i)];
    return e.regionPicture(i)->pixel(x - pad.x, y - pad.y);
}

}  // namespace coloring_test
