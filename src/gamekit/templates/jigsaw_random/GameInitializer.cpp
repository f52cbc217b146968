/*
 * Converts world positions on the jigsaw picture to pixels and supplies the colours its regions
 * are shown in. The conversion takes a single scale from the picture's pixel width and the
 * renderer's world width, then scales, rounds and shifts each axis on its own. The functions only
 * read the component's fields, so they can be called in any order once the size and the renderer
 * are set.
 */
#include "gamekit/templates/jigsaw_random/GameInitializer.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/CheckedCast.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"

using namespace engine;

namespace OrvoBase::Core::GameTemplates::JigsawPuzzleRandom {

namespace {
// Ties go to the even integer whatever the floating-point environment says.
int64_t roundHalfEven(double v) {
    // floor keeps the fraction in 0..1 for negative values too, so one test serves both signs: 2.5
    // stays at 2, 3.5 goes to 4 and -2.5 goes to -2.
    double f = std::floor(v);
    const double d = v - f;
    if (d > 0.5 || (d == 0.5 && std::fmod(f, 2.0) != 0.0)) f += 1.0;
    int64_t out = 0;
    checkedToInt(f, out);
    return out;
}

int axis(float world, float scale, int size) {
    // The half size is added after rounding and drops its own remainder: 1.5 units at scale 100 in
    // a picture 301 wide give 150 + 150 = 300.
    const int64_t p = roundHalfEven(static_cast<double>(world * scale)) + size / 2;
    int out = 0;
    checkedToInt(static_cast<double>(p), out);
    return out;
}
}  // namespace

Color32 GameInitializer::RegionColor(int k) {
    static constexpr std::array<uint32_t, kRegionColorCount> kColors = {
        0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x8FA1FF, 0x6ECFBD, 0xB7FF72, 0xC865FF, 0xDB1DA5, 0x00A86F};
    // The second modulo brings negative k into range, since % keeps the sign in C++: -1 gives 9,
    // and 12 gives 2.
    const uint32_t c =
        kColors[static_cast<size_t>(((k % kRegionColorCount) + kRegionColorCount) % kRegionColorCount)];
    return {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8 & 0xFF),
            static_cast<uint8_t>(c & 0xFF), 127};
}

Vec2i GameInitializer::ToTextureSpace(Vec2 p, float scale, int width, int height) {
    return {axis(p.x, scale, width), axis(p.y, scale, height)};
}

Vec2i GameInitializer::WorldSpaceToTextureSpace(Vec2 worldPosition) const {
    const SpriteRenderer* r = _spriteRenderer.get();
    const float worldWidth = r ? r->bounds().size.x : 0.f;
    // Written as a negated comparison so that a NaN width is caught as well; it also keeps the
    // division below away from zero.
    if (!(worldWidth > 0.f) || !std::isfinite(worldWidth)) {
        log::error("GameInitializer on " + object().path() +
                   ": _spriteRenderer is missing or has no width; the picture's centre is used");
        return {_width / 2, _height / 2};
    }
    // The width alone sets the scale for both axes. An 800 x 600 picture shown 8 units wide has
    // scale 100, so (1, -0.5) becomes pixel (500, 250).
    return ToTextureSpace(worldPosition, static_cast<float>(_width) / worldWidth, _width, _height);
}

}  // namespace OrvoBase::Core::GameTemplates::JigsawPuzzleRandom

using GameInitializer = OrvoBase::Core::GameTemplates::JigsawPuzzleRandom::GameInitializer;
ENGINE_COMPONENT(GameInitializer, "OrvoBase.Core.GameTemplates.JigsawPuzzleRandom.GameInitializer") {
    t.field("_useFixedPoints", &GameInitializer::_useFixedPoints);
    t.field("_pointTransforms", &GameInitializer::_pointTransforms);
    t.field("_containers", &GameInitializer::_containers);
    t.field("_draggables", &GameInitializer::_draggables);
    t.field("_numOfParts", &GameInitializer::_numOfParts);
    t.field("_pieceSize", &GameInitializer::_pieceSize);
    t.field("_outlineMaterial", &GameInitializer::_outlineMaterial);
    t.field("_spriteRenderer", &GameInitializer::_spriteRenderer);
    t.field("_originalTexture", &GameInitializer::_originalTexture);
    t.field("_visualTexture", &GameInitializer::_visualTexture);
    t.field("_width", &GameInitializer::_width);
    t.field("_height", &GameInitializer::_height);
    t.field("_visual", &GameInitializer::_visual);
    t.field("_regions", &GameInitializer::_regions);
    t.field("_regionColors", &GameInitializer::_regionColors);
    t.field("_spritePaths", &GameInitializer::_spritePaths);
    t.field("_pixelsInRegion", &GameInitializer::_pixelsInRegion);
    t.field("_centerPositions", &GameInitializer::_centerPositions);
    t.field("_minPositions", &GameInitializer::_minPositions);
    t.field("_maxPositions", &GameInitializer::_maxPositions);
    t.field("_minPixel", &GameInitializer::_minPixel);
    t.field("_maxPixel", &GameInitializer::_maxPixel);
}
