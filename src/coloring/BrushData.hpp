#pragma once
// The current brush of a colouring page, written by the tool bars and copied at every pointer down.
#include <memory>

#include "engine/core/AssetRef.hpp"
#include "engine/core/Types.hpp"
#include "engine/image/Picture.hpp"
#include "engine/render/Texture.hpp"

namespace engine {
class Painter;
}

namespace OrvoBase::Core::GameTemplates::Coloring {

struct BrushData {
    engine::Color BrushColor{0, 0, 0, 0};
    float BrushSize = 0;
    bool UsePattern = false;
    engine::AssetRef<engine::Texture> PatternTexture;
    engine::Vec2 PatternScale{0, 0};
    bool UseGradient = false;
    float GradientSize = 0;
    engine::Color GradientColor{0, 0, 0, 0};
    engine::AssetRef<engine::Texture> GradientBrushTexture;
};

// The picture of a texture, sharing its ownership (none for none).
inline std::shared_ptr<const engine::Picture> pictureOf(const std::shared_ptr<engine::Texture>& t) {
    if (!t || t->released()) return nullptr;
    return std::shared_ptr<const engine::Picture>(t, &t->picture());
}

using engine::Painter;

// Applies a brush to one painter, as the colouring tools do at every pointer down: nothing for a painter
// whose tool is not the brush (an eraser keeps its own settings); a pattern brush on the painter itself in
// additive mode with the shared settings off; else the shared brush (shared settings on) or, in bucket
// mode, the painter's own colour.
void applyBrush(const BrushData& brush, Painter* painter, bool bucketMode);

}  // namespace OrvoBase::Core::GameTemplates::Coloring
