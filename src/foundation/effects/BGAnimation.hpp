#pragma once
// A background that draws itself: a point moves along the draw positions one segment after another
// (each segment the total time over the number of points), and at the end of every frame each
// painter presses, holds, renders and releases there. The painting library's own touch input
// stays off.
#include <vector>

#include "engine/anim/Tween.hpp"
#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Delegate.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Types.hpp"

namespace engine {
class Painter;
}

class BGAnimation : public engine::Component {
  public:
    // World points at first; screen points of the main camera after the first frame.
    std::vector<engine::Vec3> _drawPositions;
    float _timeTaken = 1.f;
    std::vector<engine::Ref<engine::Painter>> _paintManagers;
    float _brushSize = 10.f;
    engine::CallbackList<> OnAnimationComplete;
    engine::Vec2 _drawPos{0, 0};
    engine::Vec3 _worldOffset{0, 0, 0};
    float _timeTakenPerLine = 0.f;
    // Raised with the screen point of every end-of-frame stamp.
    engine::Delegate<engine::Vec2> stamped;

    void PlayAnimation();
    void InitBrush();
    void DrawLineRoutine(int index);
    void start() override;

  private:
    engine::Routine stampEachFrame(engine::TweenHandle segment);
};
