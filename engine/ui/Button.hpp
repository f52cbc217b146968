#pragma once
// A selectable that raises its click list when pressed and released over it.
#include "engine/core/CallbackList.hpp"
#include "engine/ui/Selectable.hpp"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
  public:
    CallbackList<> onClick;

    // A click: raises the list when the button is interactable.
    void press();
    void pointerClick() { press(); }
    void onPointerClick(PointerEventData& e) override {
        if (e.button == InputButton::Left) press();
    }
};

}  // namespace engine
