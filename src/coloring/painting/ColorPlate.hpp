#pragma once
// A palette plate of the painting page: its panel kind, colour or picture, gradient and index (the
// number in the second "_" part of its object's name: Plate_7 is 7). The palette magnifier finds the
// plate under it and raises its selection with it.
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Types.hpp"
#include "engine/render/Sprite.hpp"
#include "foundation/GradientType.hpp"

namespace engine {
class Button;
}

namespace PaintingGame {

class ColoringPagesUIManager;

enum class PanelType { Color = 0, Glitter = 1, Pattern = 2, Realistic = 3, Spray = 4 };

class ColorPlate : public engine::Component {
  public:
    PanelType panelType = PanelType::Color;
    engine::Color Color{1, 1, 1, 1};
    engine::AssetRef<engine::Sprite> Sprite;
    bool IsGradient = false;
    ::GradientType gradientType{};
    int Index = 0;
    engine::Ref<engine::Button> Button;
    engine::Ref<ColoringPagesUIManager> _uiManager;

    void Init(engine::Color color, engine::AssetRef<engine::Sprite> sprite);
    void Init(engine::Color color, engine::AssetRef<engine::Sprite> sprite, bool isGradirent,
              ::GradientType type);
    // The number of a plate name's second "_" part, or none.
    static std::optional<int> indexOf(const std::string& name);

    void start() override;
};

}  // namespace PaintingGame
