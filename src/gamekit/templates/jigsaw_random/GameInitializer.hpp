#pragma once
// Authoring data of the random-cut jigsaw: how the picture was cut into regions, and where the pieces and
// slots were written. The cut itself is made by the content generator; the running game reads only the
// pieces and slots below `_draggables` and `_containers`, so nothing calls into this component at run time.
// Pixel positions are in texture space: origin at the picture's bottom-left, y up.
#include <array>
#include <string>
#include <vector>

#include "engine/core/AssetRef.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/Texture.hpp"

namespace OrvoBase::Core::GameTemplates::JigsawPuzzleRandom {

class GameInitializer : public engine::Component {
  public:
    bool _useFixedPoints = false;
    std::vector<engine::Ref<engine::Transform>> _pointTransforms;  // cut around these when fixed
    engine::Ref<engine::Transform> _containers;                    // parent of the slots
    engine::Ref<engine::Transform> _draggables;                    // parent of the pieces
    int _numOfParts = 4;
    float _pieceSize = 1.75f;  // world units
    engine::AssetRef<engine::Material> _outlineMaterial;
    engine::Ref<engine::SpriteRenderer> _spriteRenderer;  // shows the whole picture
    engine::AssetRef<engine::Texture> _originalTexture;
    engine::AssetRef<engine::Texture> _visualTexture;
    int _width = 0, _height = 0;  // the picture, pixels
    engine::Ref<engine::Transform> _visual;
    std::vector<std::vector<int>> _regions;  // per region its pixel indices (y * width + x), ascending
    std::vector<engine::Color32> _regionColors;
    std::vector<std::string> _spritePaths;  // the piece pictures, in region order
    std::vector<std::vector<engine::Vec2i>> _pixelsInRegion;
    std::vector<engine::Vec2> _centerPositions, _minPositions, _maxPositions;  // world units
    std::vector<engine::Vec2i> _minPixel, _maxPixel;

    // The ten half-transparent colours regions are shown in while authoring; region k takes k mod 10.
    static constexpr int kRegionColorCount = 10;
    static engine::Color32 RegionColor(int k);

    // A world position relative to the picture's centre to its pixel: each axis times
    // `_width` / (the renderer's world width), rounded half to even, plus the integer half of the size.
    // Points outside the picture give pixels outside it (not clamped). Without a renderer of positive
    // width the centre pixel is returned with an error line.
    engine::Vec2i WorldSpaceToTextureSpace(engine::Vec2 worldPosition) const;

    // The rounding rule alone, for a known scale.
    static engine::Vec2i ToTextureSpace(engine::Vec2 worldPosition, float scale, int width, int height);
};

}  // namespace OrvoBase::Core::GameTemplates::JigsawPuzzleRandom
