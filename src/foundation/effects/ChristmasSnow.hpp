#pragma once
// The seasonal snow switch: a button that flips (90 degrees in 0.2 s, new sprite, back in 0.2 s) and
// stores "SnowEnabled" at once; snow objects follow the handler's two lists.
#include <memory>

#include "engine/anim/Tween.hpp"
#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/render/Sprite.hpp"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace Plovik::Modules::ChristmasSnowHandler {

class ChristmasSnowHandler : public engine::Component {
  public:
    static constexpr const char* SnowPrefsKey = "SnowEnabled";
    engine::CallbackList<> onSnowEnabled, onSnowDisabled;
    engine::AssetRef<engine::Sprite> snowEnabledSprite, snowDisabledSprite;
    engine::Ref<engine::Button> snowButton;
    engine::Ref<engine::Image> _snowButtonImage;

    // Any non-zero int reads as on; missing, 0 or a value of another type as off.
    static bool IsSnowOn();
    void ToggleSnow();
    void EnableSnow();
    void DisableSnow();

    void awake() override;
    void start() override;

  private:
    void flip(const engine::AssetRef<engine::Sprite>& sprite);
};

class ChristmasSnowObject : public engine::Component {
  public:
    void EnableSnow();
    void DisableSnow();
    void start() override;
};

}  // namespace Plovik::Modules::ChristmasSnowHandler
