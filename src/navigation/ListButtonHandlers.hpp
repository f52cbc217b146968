#pragma once
// Two small button components that list panels bind in scene data.
#include <functional>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/render/Sprite.hpp"

namespace engine {
class Button;
class Image;
}  // namespace engine

class SelectionButtonHandler : public engine::Component {
  public:
    engine::Ref<engine::Button> button;
    std::function<void()> Action;
    // Replaces every click listener of the button by the action, and keeps it.
    void SetAction(std::function<void()> action);
    void Onclick();
};

class SubSelectionButtonHandler : public engine::Component {
  public:
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> overlayImg;
    // The sprite on the button's image at full colour, the action as its only click listener; the
    // overlay stays hidden.
    void SetButton(std::shared_ptr<engine::Sprite> sprite, std::function<void()> action);
    void SetButton(std::shared_ptr<engine::Sprite> buttonSprite,
                   std::shared_ptr<engine::Sprite> overlaySprite, std::function<void()> action);
};
