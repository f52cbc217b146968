#pragma once
// One finger as seen by polling in the current frame.
#include "engine/core/Types.hpp"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0, 0};       // screen pixels, origin bottom-left
    Vec2 deltaPosition{0, 0};  // since the last frame
    Vec2 rawPosition{0, 0};    // where the finger went down
    int tapCount = 1;
};

}  // namespace engine
