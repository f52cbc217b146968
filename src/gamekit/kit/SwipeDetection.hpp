#pragma once
// Detects one swipe per press of the primary pointer: longer than 1 pixel and slower than 0.1 s,
// horizontal when |dx| > |dy|; screen pixels with the origin at the bottom left.
#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"

class SwipeDetection : public engine::Component {
  public:
    enum class Direction { Up = 0, Down = 1, Left = 2, Right = 3 };
    static constexpr float MinDistanceForSwipe = 1.f;
    static constexpr float MinDurationForSwipe = 0.1f;

    engine::CallbackList<> upSwipeEvent;
    engine::CallbackList<> downSwipeEvent;
    engine::CallbackList<> leftSwipeEvent;
    engine::CallbackList<> rightSwipeEvent;

    void update() override;
    // The swipe between two screen points held for the given time, or false when it is too short.
    static bool Detect(engine::Vec2 down, engine::Vec2 up, float heldSeconds, Direction& out);

  private:
    engine::Vec2 _fingerDownPosition{0, 0};
    engine::Vec2 _fingerUpPosition{0, 0};
    float _fingerDownTime = 0.f;
    bool _down = false;
};
