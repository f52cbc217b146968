/*
 * Reduces the interactable flag, canvas groups, enabled state and pointer flags to one visual
 * state and shows it on the target graphic as a tint or a sprite. The pointer methods and
 * setInteractable() change a flag and then call applyTransition(), which works the state out
 * afresh rather than tracking changes. awake() has to find the graphic before onEnable() first
 * paints it.
 */
#include "engine/ui/Selectable.hpp"

#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Image.hpp"

namespace engine {

void Selectable::setInteractable(bool on) {
    interactable_ = on;
    // Dropping the press keeps the widget from coming back as Pressed when it is switched on
    // again. inside_ is kept, so it returns as Highlighted if the pointer is still over it.
    if (!on) down_ = false;
    applyTransition();
}

bool Selectable::isInteractable() const {
    return interactable_ && isActiveAndEnabled() && CanvasGroup::effectiveInteractable(object());
}

// The order of the tests is the priority: Disabled beats Pressed, and Pressed beats Highlighted. A
// press dragged off the widget therefore stays Pressed until the release clears down_.
SelectionState Selectable::currentState() const {
    if (!isInteractable()) return SelectionState::Disabled;
    if (down_) return SelectionState::Pressed;
    if (inside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::pointerEnter() {
    // Recorded even while not interactable, so the highlight is right once the widget can be used
    // again.
    inside_ = true;
    applyTransition();
}
void Selectable::pointerExit() {
    inside_ = false;
    applyTransition();
}
void Selectable::pointerDown() {
    if (!isInteractable()) return;
    down_ = true;
    applyTransition();
}
void Selectable::onPointerDown(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    pointerDown();
}

// Unlike pointerDown(), this does not test isInteractable(), so a press is released even if the
// widget was disabled in between.
void Selectable::pointerUp() {
    down_ = false;
    applyTransition();
}

void Selectable::awake() {
    // A graphic assigned beforehand wins over the one on the same object.
    if (!targetGraphic) targetGraphic = object().getComponent<Graphic>();
}
void Selectable::onEnable() { applyTransition(); }
void Selectable::onDisable() {
    // Both flags are cleared so that a widget enabled again does not start out highlighted or
    // pressed.
    inside_ = down_ = false;
    if (Graphic* g = targetGraphic.get(); g && transition == Transition::ColorTint)
        g->setTint(Color::white());
}

void Selectable::applyTransition() {
    if (transition == Transition::SpriteSwap) {
        auto* img = dynamic_cast<Image*>(targetGraphic.get());
        if (!img) return;
        // The normal sprite is captured once, before the first swap overwrites it; a later capture
        // could pick up a swapped sprite. From then on each transition writes either a state
        // sprite or this one, replacing a sprite set on the image elsewhere.
        if (!normalSpriteKnown_) {
            normalSprite_ = img->sprite.asset;
            normalSpriteKnown_ = true;
        }
        const AssetRef<Sprite>* swap = nullptr;
        switch (currentState()) {
            case SelectionState::Highlighted:
                swap = &spriteState.highlightedSprite;
                break;
            case SelectionState::Pressed:
                swap = &spriteState.pressedSprite;
                break;
            case SelectionState::Selected:
                swap = &spriteState.selectedSprite;
                break;
            case SelectionState::Disabled:
                swap = &spriteState.disabledSprite;
                break;
            default:
                break;
        }
        // Normal leaves swap null, and a state may have an empty slot; both fall back to the
        // remembered sprite.
        img->sprite.asset = swap && swap->asset ? swap->asset : normalSprite_;
        return;
    }
    if (transition != Transition::ColorTint) return;
    Graphic* g = targetGraphic.get();
    if (!g) return;
    Color c = colors.normalColor;
    switch (currentState()) {
        case SelectionState::Normal:
            c = colors.normalColor;
            break;
        case SelectionState::Highlighted:
            c = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            c = colors.pressedColor;
            break;
        case SelectionState::Selected:
            c = colors.selectedColor;
            break;
        case SelectionState::Disabled:
            c = colors.disabledColor;
            break;
    }
    float m = colors.colorMultiplier;
    // The multiplier scales alpha too: the default disabled alpha of 0.5 becomes 1 with a
    // multiplier of 2.
    g->setTint({c.r * m, c.g * m, c.b * m, c.a * m});
}

// The numbers match the enumerators' own values, so a reordered enum needs this table changed with
// it.
[[maybe_unused]] static const bool kTransitionEnum =
    registerEnum<Transition>({{"None", 0}, {"ColorTint", 1}, {"SpriteSwap", 2}});

ENGINE_RECORD(ColorBlock, "ColorBlock") {
    t.field("normalColor", &ColorBlock::normalColor);
    t.field("highlightedColor", &ColorBlock::highlightedColor);
    t.field("pressedColor", &ColorBlock::pressedColor);
    t.field("selectedColor", &ColorBlock::selectedColor);
    t.field("disabledColor", &ColorBlock::disabledColor);
    t.field("colorMultiplier", &ColorBlock::colorMultiplier);
    t.field("fadeDuration", &ColorBlock::fadeDuration);
}

ENGINE_RECORD(SpriteState, "SpriteState") {
    t.field("highlightedSprite", &SpriteState::highlightedSprite);
    t.field("pressedSprite", &SpriteState::pressedSprite);
    t.field("selectedSprite", &SpriteState::selectedSprite);
    t.field("disabledSprite", &SpriteState::disabledSprite);
}

ENGINE_COMPONENT(Selectable, "Selectable") {
    // Writing the property goes through the setter, so the visuals follow at once.
    t.property("interactable", &Selectable::interactable, &Selectable::setInteractable);
    t.field("transition", &Selectable::transition);
    t.field("colors", &Selectable::colors);
    t.field("targetGraphic", &Selectable::targetGraphic);
    t.field("spriteState", &Selectable::spriteState);
    t.op("set_interactable", &Selectable::setInteractable);
    t.op("SetInteractable", &Selectable::setInteractable);
}

}  // namespace engine
