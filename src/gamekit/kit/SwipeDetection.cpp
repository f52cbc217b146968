/*
 * Turns a press and release of the pointer into one of four direction events. update stores
 * position and time at the press, then at the release gives both points and the held time to
 * Detect. Detect is static and keeps no state, so it can be called without a component.
 */
#include "gamekit/kit/SwipeDetection.hpp"

#include <cmath>

#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/input/Input.hpp"

using namespace engine;

bool SwipeDetection::Detect(Vec2 down, Vec2 up, float heldSeconds, Direction& out) {
    const float dx = up.x - down.x, dy = up.y - down.y;
    // Both limits are exclusive: a drag of exactly 1 pixel is no swipe, and out is left unwritten.
    if (std::sqrt(dx * dx + dy * dy) <= MinDistanceForSwipe || heldSeconds <= MinDurationForSwipe)
        return false;
    // A tie counts as vertical: (30, 30) is Up, while (30, -10) is Right.
    if (std::fabs(dx) > std::fabs(dy))
        out = dx > 0 ? Direction::Right : Direction::Left;
    else
        out = dy > 0 ? Direction::Up : Direction::Down;
    return true;
}

void SwipeDetection::update() {
    if (Input::pointerDown()) {
        _fingerDownPosition = Input::pointerPosition();
        _fingerDownTime = Time::time();
        _down = true;
    }
    if (!Input::pointerUp() || !_down) return;
    // Cleared before the test, so a rejected swipe also ends its press.
    _down = false;
    _fingerUpPosition = Input::pointerPosition();
    Direction d;
    if (!Detect(_fingerDownPosition, _fingerUpPosition, Time::time() - _fingerDownTime, d)) return;
    switch (d) {
        case Direction::Up:
            upSwipeEvent.invoke();
            break;
        case Direction::Down:
            downSwipeEvent.invoke();
            break;
        case Direction::Left:
            leftSwipeEvent.invoke();
            break;
        case Direction::Right:
            rightSwipeEvent.invoke();
            break;
    }
}

ENGINE_COMPONENT(SwipeDetection, "SwipeDetection") {
    t.field("upSwipeEvent", &SwipeDetection::upSwipeEvent);
    t.field("downSwipeEvent", &SwipeDetection::downSwipeEvent);
    t.field("leftSwipeEvent", &SwipeDetection::leftSwipeEvent);
    t.field("rightSwipeEvent", &SwipeDetection::rightSwipeEvent);
}
