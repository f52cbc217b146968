/*
 * Runs the signal puzzle as a one-way chain of states: Idle, Stopping, OnPuzzle, Releasing, Done.
 * One routine waits for the car to stand, another waits out the release delay, and the camera
 * tweens they start end in callbacks that set OnPuzzle and Done. The car is reached through its
 * singleton and the view through the statics of CarGameCameraController.
 */
#include "gamekit/templates/car_game/PuzzleTile.hpp"

#include "engine/anim/Ease.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "gamekit/templates/car_game/CarController.hpp"
#include "gamekit/templates/car_game/CarGameCameraController.hpp"

using namespace engine;

namespace OrvoBase::Core::GameTemplates::CarGame {

namespace {
void setShown(const Ref<Transform>& t, bool on) {
    if (Transform* x = t.get()) x->object().setActive(on);
}
}  // namespace

void PuzzleTile::StartPuzzle() {
    if (_state != State::Idle) return;
    const char* missing = !_puzzleCamera ? "_puzzleCamera" : !_signalTransform ? "_signalTransform" : nullptr;
    if (missing) {
        log::error("PuzzleTile on " + object().path() + ": " + missing +
                   " is not set; the puzzle does not start");
        return;
    }
    if (!CarController::Instance()) {
        log::error("PuzzleTile on " + object().path() +
                   ": there is no car to stop; the puzzle does not start");
        return;
    }
    // Set before the routine starts, so a second trigger while the car brakes finds the tile no
    // longer Idle. The failed checks above return before this, so a later trigger can try again.
    _state = State::Stopping;
    startRoutine(stopAndShow());
}

Routine PuzzleTile::stopAndShow() {
    CarController* car = CarController::Instance();
    // The distance counts from the car's last x: a signal at 130 and LastX at 100 give 30.
    car->HaltCar(_signalTransform->position().x - car->LastX);
    // The car stands once its hold begins.
    while (true) {
        // Fetched anew on each pass, since the car may be gone after a frame of waiting.
        car = CarController::Instance();
        if (!car) co_return;
        if (!car->CanMove) break;
        co_await nextFrame();
    }
    log::info("PuzzleTile: the car stands at the signal of " + object().name());
    setShown(car->ControlsTransform, false);
    // A hidden button never hears its release: without this the car would drive off on its own when
    // the puzzle lets it go.
    car->StopCar();
    VirtualCamera* cam = _puzzleCamera.get();
    if (!cam) co_return;
    // The callback holds a Ref instead of this, because the tile may be destroyed while the view
    // is still moving.
    Ref<PuzzleTile> self(this);
    CarGameCameraController::MoveToPosition(
        cam->transform().position(), kViewMoveSeconds,
        [self] {
            PuzzleTile* tile = self.get();
            if (!tile) return;
            if (VirtualCamera* c = tile->_puzzleCamera.get()) c->object().setActive(true);
            tile->_state = State::OnPuzzle;
        },
        Ease::Linear);
}

void PuzzleTile::CompletePuzzle(float delay) {
    if (_state != State::OnPuzzle) {
        log::warning("PuzzleTile on " + object().path() +
                     ": CompletePuzzle while no puzzle is shown; ignored");
        return;
    }
    // Leaving OnPuzzle at once makes a second call, during the delay or the move back, end in the
    // warning above.
    _state = State::Releasing;
    startRoutine(release(delay));
}

Routine PuzzleTile::release(float delay) {
    if (delay > 0) co_await waitSeconds(delay);
    if (VirtualCamera* c = _puzzleCamera.get()) c->object().setActive(false);
    Ref<PuzzleTile> self(this);
    // The car is let go in the callback, so it stays held until the view is back. ResetPosition
    // turns following on right after that callback.
    CarGameCameraController::ResetPosition(
        kViewMoveSeconds,
        [self] {
            PuzzleTile* tile = self.get();
            if (!tile) return;
            CarController* car = CarController::Instance();
            if (car) setShown(car->ControlsTransform, true);
            setShown(tile->_greenLightTransform, true);
            if (car) car->CanMove = true;
            tile->_state = State::Done;
            log::info("PuzzleTile: " + tile->object().name() + " released the car");
        },
        Ease::Linear);
}

void PuzzleTile::lateUpdate() {
    // The puzzle camera takes the car view's current size, so the scale of the picture holds when
    // it takes over.
    if (VirtualCamera* c = _puzzleCamera.get())
        c->lens.orthographicSize = CarGameCameraController::OrthographicSize;
}

}  // namespace OrvoBase::Core::GameTemplates::CarGame

using PuzzleTile = OrvoBase::Core::GameTemplates::CarGame::PuzzleTile;
ENGINE_COMPONENT(PuzzleTile, "OrvoBase.Core.GameTemplates.CarGame.PuzzleTile") {
    t.base<OrvoBase::Core::GameTemplates::CarGame::TrackTile>();
    t.field("_puzzleCamera", &PuzzleTile::_puzzleCamera);
    t.field("_signalTransform", &PuzzleTile::_signalTransform);
    t.field("_greenLightTransform", &PuzzleTile::_greenLightTransform);
    t.op("StartPuzzle", &PuzzleTile::StartPuzzle);
    t.op("CompletePuzzle", &PuzzleTile::CompletePuzzle);
}
