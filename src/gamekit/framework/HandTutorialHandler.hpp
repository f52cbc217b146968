#pragma once
// A hand that shows the child where to tap or what to drag, hint after hint. A drag hint loops
// (press, travel, pause) until the next hint or HideTutorial; past the last hint the hand hides.
#include <vector>

#include "engine/anim/Animator.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Transform.hpp"

enum class HandTutorialType { Tap = 0, Drag = 1 };

struct HandAnimation {
    HandTutorialType handTutorialType = HandTutorialType::Tap;
    engine::Ref<engine::Transform> fromPositionTransform;
    engine::Ref<engine::Transform> toPositionTransform;
    float duration = 1;  // seconds of the drag's travel
};

class HandTutorialHandler : public engine::Component {
  public:
    engine::Ref<engine::Transform> handTransform;
    engine::Ref<engine::Animator> handAnimator;
    static inline const int32_t TapTrigger = engine::stateNameHash("TAP");
    static inline const int32_t DownTrigger = engine::stateNameHash("DOWN");
    std::vector<HandAnimation> handAnimations;
    int counter = 0;
    engine::Ref<engine::Object> touchPanel;
    engine::RoutineHandle dragRoutine;

    static constexpr float PRESS_SECONDS = 0.3f;
    static constexpr float PAUSE_SECONDS = 1.f;

    void awake() override;
    void PlayNextTutorial();
    void PlayTutorial(const HandAnimation& hint);
    void TapAt(engine::Vec3 position);
    void HideTutorial();

  private:
    engine::Routine DragLoop(HandAnimation hint);
    void KillHandTweens();
    void ShowHand(bool show);
    bool showing_ = false;
};
