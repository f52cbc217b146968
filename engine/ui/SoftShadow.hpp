#pragma once
// A soft shadow of a graphic: copies of its mesh in the shadow colour, spread over rings up to
// shadowSize around an offset of offsetDistance down and to the right, drawn under the graphic.
// Size and distance 0 draw nothing. SoftShadowInteractive changes both by pointer state.
#include "engine/input/EventHandlers.hpp"
#include "engine/ui/Image.hpp"

namespace engine {

class SoftShadow : public Shadow {
  public:
    float shadowSize = 10.f;     // canvas units of blur
    float offsetDistance = 5.f;  // canvas units, along (1, -1) normalised
    // Rings of copies across the size (each ring 8 copies); more rings are smoother and cost more.
    int quality = 3;

    bool hidden() const { return shadowSize <= 0.f && offsetDistance <= 0.f; }
    void modifyMesh(UiMesh& mesh) override;
};

// Sets the soft shadow on its object per state: normal (as authored), hover, selected (after a
// press released over it, until the pointer leaves) and pressed.
class SoftShadowInteractive : public Component,
                              public IPointerEnterHandler,
                              public IPointerExitHandler,
                              public IPointerDownHandler,
                              public IPointerUpHandler {
  public:
    enum class State { Normal, Hover, Selected, Pressed };
    float hoverDistance = 5.f, hoverSize = 10.f;
    float selectedDistance = 5.f, selectedSize = 10.f;
    float pressedDistance = 0.f, pressedSize = 0.f;

    State state() const { return state_; }
    void setState(State s);

    void start() override;
    void onPointerEnter(PointerEventData&) override;
    void onPointerExit(PointerEventData&) override;
    void onPointerDown(PointerEventData&) override;
    void onPointerUp(PointerEventData&) override;

  private:
    State state_ = State::Normal;
    float normalDistance_ = 5.f, normalSize_ = 10.f;
    bool inside_ = false, captured_ = false;
};

}  // namespace engine
