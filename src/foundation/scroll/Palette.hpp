#pragma once
// Palette data: a plate's colour record, a colour list read from a swatch atlas, and a magnifier
// that reports the palette plate under it every 0.1 s.
#include <memory>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Delegate.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Types.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteAtlas.hpp"
#include "foundation/GradientType.hpp"

namespace engine {
class Camera;
class GraphicRaycaster;
}  // namespace engine

class ColorPlateScript : public engine::Component {
  public:
    enum class MyPallateType { Color = 0, Glitter = 1, Pallete = 2 };
    MyPallateType myPallateType = MyPallateType::Color;
    engine::Color myColor{1, 1, 1, 1};
    engine::AssetRef<engine::Sprite> mySprite;
    bool IsGradient = false;
    ::GradientType GradientType = ::GradientType::Rainbow;

    void Init(engine::Color color, std::shared_ptr<engine::Sprite> sprite);
    void Init(engine::Color color, std::shared_ptr<engine::Sprite> sprite, bool isGradirent,
              ::GradientType gradientType);
};

// A data asset: swatches named "0", "1", ... in an atlas, read back as colours.
struct ColorPaletteListSO {
    engine::AssetRef<engine::SpriteAtlas> spriteAtlas;
    std::vector<engine::Color> colorPaletteList;

    // Reads each swatch 50 px in from its lower-left corner (its centre when smaller than 51 px),
    // clamped to the texture; a missing swatch is logged and skipped.
    void LoadTheColorsFromAtlas();
    void SetColFromArray(const std::vector<engine::Color>& _col) { colorPaletteList = _col; }
};

class MagniFierCaster : public engine::Component {
  public:
    // Raised with each hit's component registered as "ColorPlate" (the painting-page plate).
    static inline engine::Delegate<engine::Component*> OnColorPlateSelected;
    engine::Ref<engine::GraphicRaycaster> m_Raycaster;
    engine::Ref<engine::Camera> cam;

    void Cast();
    void start() override;
};
