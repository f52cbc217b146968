/*
 * Declares two independent components with the same idle settings: one takes part in pointer
 * events and passes presses and clicks on through its callback lists, the other only listens to
 * its button's click.
 */
#pragma once
// Buttons that breathe (80 % scale, yo-yo over 1 s) and shrink to 90 % while pressed.
#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"
#include "engine/input/EventHandlers.hpp"

namespace engine {
class Button;
class Transform;
}  // namespace engine
class Tappable;

class ButtonScaleAnimation : public engine::Component,
                             public engine::IPointerDownHandler,
                             public engine::IPointerUpHandler {
  public:
    // Multiplies _initialScale, not the current scale.
    float _scaleDownFactor = 0.9f;
    engine::CallbackList<> OnPointerDownEvent, OnPointerUpEvent, OnClickEvent;
    bool _playIdle = false;
    // Picks the first child; without children the component's own transform is animated.
    bool _shouldAnimateChild = true;
    float _idleScaleDownFactor = 0.8f;
    // Overwritten in start() with the scale found on the animated transform.
    engine::Vec3 _initialScale{1, 1, 1};
    engine::Ref<engine::Button> _button;
    engine::Ref<Tappable> _tappable;
    engine::Ref<engine::Transform> _transformToAnimate;

    void PlayIdle();
    void onPointerDown(engine::PointerEventData& e) override;
    void onPointerUp(engine::PointerEventData& e) override;
    void start() override;

  private:
    void raiseClick() { OnClickEvent.invoke(); }
};

class ButtonScaleAnimationV2 : public engine::Component {
  public:
    float _scaleDownFactor = 0.9f;
    bool _shouldAnimateChild = true;
    bool _playIdle = false;
    float _idleScaleDownFactor = 0.8f;
    // Governs only the click animation; the idle loop depends on _playIdle.
    bool _shouldAnimate = true;
    engine::Vec3 _initialScale{1, 1, 1};
    engine::Ref<engine::Button> _button;
    engine::Ref<engine::Transform> _transformToAnimate;

    void PlayIdle();
    void PlayButtonAnimation();
    void start() override;
};
