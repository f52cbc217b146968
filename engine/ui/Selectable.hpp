#pragma once
// Base of the interactive widgets: interactable flag, pointer state and the visual transition.
#include <memory>

#include "engine/core/AssetRef.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"
#include "engine/input/EventHandlers.hpp"

namespace engine {

class Graphic;
class Sprite;

enum class Transition { None, ColorTint, SpriteSwap };

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.f;
    float fadeDuration = 0.1f;
};

// Sprites a sprite-swap transition shows on the target image (empty: keep the normal sprite).
struct SpriteState {
    AssetRef<Sprite> highlightedSprite;
    AssetRef<Sprite> pressedSprite;
    AssetRef<Sprite> selectedSprite;
    AssetRef<Sprite> disabledSprite;
};

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
  public:
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;
    SpriteState spriteState;

    bool interactable() const { return interactable_; }
    void setInteractable(bool on);
    // The flag, the object's canvas groups and the enabled state together.
    bool isInteractable() const;
    SelectionState currentState() const;

    // Pointer notifications (the event system's handlers call these).
    virtual void pointerEnter();
    virtual void pointerExit();
    virtual void pointerDown();
    virtual void pointerUp();
    void onPointerEnter(PointerEventData&) override { pointerEnter(); }
    void onPointerExit(PointerEventData&) override { pointerExit(); }
    void onPointerDown(PointerEventData& e) override;
    void onPointerUp(PointerEventData&) override { pointerUp(); }
    bool isPointerInside() const { return inside_; }
    bool isPointerDown() const { return down_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;

  protected:
    void applyTransition();

  private:
    std::shared_ptr<Sprite> normalSprite_;
    bool normalSpriteKnown_ = false;
    bool interactable_ = true;
    bool inside_ = false;
    bool down_ = false;
};

}  // namespace engine
