#pragma once
// On-screen joystick: put it on the background area (a UI element the UI ray caster hits). A press inside
// the area grabs the handle, which follows the finger within `radius` screen pixels; release recentres it.
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"
#include "engine/input/EventHandlers.hpp"

namespace engine {

class Joystick : public Component,
                 public IPointerDownHandler,
                 public IInitializePotentialDragHandler,
                 public IDragHandler,
                 public IPointerUpHandler {
  public:
    Ref<Transform> handle;
    Ref<Transform> centre;      // defaults to this object's transform
    float radius = 100.f;       // screen pixels of full deflection
    float handleRange = 100.f;  // local units the handle moves at full deflection

    // Both axes in [-1, 1], length at most 1.
    Vec2 inputVector() const { return input_; }
    float horizontal() const { return input_.x; }
    float vertical() const { return input_.y; }
    bool isHeld() const { return held_; }

    // The last enabled joystick, or null.
    static Joystick* current();

    void onEnable() override;
    void onDisable() override;
    void onPointerDown(PointerEventData& e) override;
    // The handle follows from the first pixel, without the drag threshold.
    void onInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
    void onDrag(PointerEventData& e) override;
    void onPointerUp(PointerEventData& e) override;

  private:
    void follow(Vec2 screen);
    void recentre();
    Vec2 origin_{0, 0};
    Vec2 input_{0, 0};
    bool held_ = false;
    int pointer_ = 0;
};

}  // namespace engine
