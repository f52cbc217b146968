#pragma once
// A track tile with a signal: StartPuzzle brakes the car to a stand at the signal, hides the drive
// controls and moves the view to the tile's puzzle camera; CompletePuzzle moves the view back and
// releases the car under the green light. A tile runs its puzzle once: StartPuzzle is ignored while the
// puzzle runs and after it completed (a car driving back into the trigger would otherwise be held with
// nothing left to release it).
#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/VirtualCamera.hpp"
#include "gamekit/templates/car_game/TrackTile.hpp"

namespace OrvoBase::Core::GameTemplates::CarGame {

class PuzzleTile : public TrackTile {
  public:
    enum class State { Idle, Stopping, OnPuzzle, Releasing, Done };

    engine::Ref<engine::VirtualCamera> _puzzleCamera;  // inactive until the view arrives
    engine::Ref<engine::Transform> _signalTransform;   // the car stands at its world x
    engine::Ref<engine::Transform> _greenLightTransform;

    void StartPuzzle();
    void CompletePuzzle(float delay);
    void lateUpdate() override;

    State state() const { return _state; }

    static constexpr float kViewMoveSeconds = 2.f;

  private:
    engine::Routine stopAndShow();
    engine::Routine release(float delay);
    State _state = State::Idle;
};

}  // namespace OrvoBase::Core::GameTemplates::CarGame
