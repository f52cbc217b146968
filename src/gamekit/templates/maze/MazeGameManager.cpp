/*
 * Drives the mini-game around one of several mazes. awake picks the maze by index, keeps its scale
 * and the end position, and subscribes to its generator; start then grows the maze from nothing.
 * From there the generator's events flow through to the manager's own lists, and its completion
 * event leads to OnGameComplete. That either plays the effects and ends the game, or starts the
 * walk along the correct tiles. When awake finds no usable maze, _mazeTransform stays empty and
 * start does nothing.
 */
#include "gamekit/templates/maze/MazeGameManager.hpp"

#include <glm/geometric.hpp>

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "foundation/AudioHandler.hpp"
#include "gamekit/framework/MiniGame.hpp"
#include "gamekit/templates/maze/MazeGenerator.hpp"
#include "gamekit/templates/maze/MazeTile.hpp"

using namespace engine;
using Plovik::Modules::AudioHandler::AudioHandler;

namespace OrvoBase::Core::GameTemplates::Maze {

namespace {
float xyDistance(Vec3 a, Vec3 b) { return glm::length(Vec2(b.x - a.x, b.y - a.y)); }
}  // namespace

float MazeGameManager::FacingAngle(Vec3 a, Vec3 b) {
    Vec3 d = b - a;
    // Points that coincide would make normalize divide by zero. They give a zero direction
    // instead, which falls into the vertical case below and yields -90.
    d = glm::length(d) < 0.00001f ? Vec3(0) : glm::normalize(d);
    // A unit vector with x within half of zero counts as vertical. An exact diagonal has x near
    // 0.71 and so counts as right or left.
    if (d.x > -0.5f && d.x < 0.5f) return d.y > 0.5f ? 90.f : -90.f;
    return d.x > 0.5f ? 0.f : 180.f;
}

void MazeGameManager::awake() {
    const int n = static_cast<int>(_mazeObjects.size());
    if (_mazeIndex < 0 || _mazeIndex >= n) {
        log::error("MazeGameManager on " + object().name() + ": _mazeIndex " + std::to_string(_mazeIndex) +
                   " is outside _mazeObjects (" + std::to_string(n) + " entries); no maze is shown");
        for (auto& m : _mazeObjects)
            if (m) m->object().setActive(false);
        return;
    }
    for (int i = 0; i < n; ++i)
        if (_mazeObjects[static_cast<size_t>(i)])
            _mazeObjects[static_cast<size_t>(i)]->object().setActive(i == _mazeIndex);
    _mazeTransform = _mazeObjects[static_cast<size_t>(_mazeIndex)];
    if (!_mazeTransform) {
        log::error("MazeGameManager on " + object().name() + ": entry " + std::to_string(_mazeIndex) +
                   " of _mazeObjects is empty");
        return;
    }
    // Has to be read before growIn sets the scale to zero; OnGameInit grows back to this value.
    _initialScale = _mazeTransform->localScale();
    // The position is taken once here, so the last turn of the walk faces where the end object
    // stood at this moment.
    if (_endObject) _endObjectPosition = _endObject->position();
    _mazeGenerator = Ref<MazeGenerator>(_mazeTransform->object().getComponent<MazeGenerator>());
    MazeGenerator* g = _mazeGenerator.get();
    if (!g) {
        log::error("MazeGameManager on " + object().name() + ": the maze " + _mazeTransform->object().name() +
                   " carries no MazeGenerator");
        return;
    }
    // Only the error lines matter here: a maze that fails the check is still played.
    g->Validate();
    Ref<MazeGameManager> self(this);
    g->OnMazeComplete.addListener(AnyRef(this), [self](MazeTile* t) {
        if (self) self->OnGameComplete(t);
    });
    // Passes an event on to the manager's list of the same name. The target is a pointer to
    // member, looked up through the Ref when the event fires.
    auto forward = [&](CallbackList<MazeTile*>& from, CallbackList<MazeTile*> MazeGameManager::*to) {
        from.addListener(AnyRef(this), [self, to](MazeTile* t) {
            if (self) ((*self).*to).invoke(t);
        });
    };
    forward(g->OnPointerDown, &MazeGameManager::OnPointerDown);
    forward(g->OnPointerUp, &MazeGameManager::OnPointerUp);
    forward(g->OnMazeStart, &MazeGameManager::OnMazeStart);
    forward(g->OnMazeComplete, &MazeGameManager::OnMazeComplete);
    forward(g->OnCorrectTileEnter, &MazeGameManager::OnCorrectTileEnter);
    forward(g->OnIncorrectTileEnter, &MazeGameManager::OnIncorrectTileEnter);
    g->OnTileChanged.addListener(AnyRef(this), [self](MazeTile* a, MazeTile* b) {
        if (self) self->OnTileChanged.invoke(a, b);
    });
}

void MazeGameManager::start() {
    if (_mazeTransform) startRoutine(growIn());
}

Routine MazeGameManager::growIn() {
    // Zero scale hides the maze until the tween in OnGameInit starts 0.33 s later.
    _mazeTransform->setLocalScale(Vec3(0));
    co_await WaitForSeconds(0.33f);
    OnGameInit();
    if (!_indicator) co_return;
    // Matches the 0.5 s of the scale tween, so the indicator starts following tile changes only
    // when the tiles are at their full-size places.
    co_await WaitForSeconds(0.5f);
    Ref<Transform> indicator = _indicator;
    if (MazeGenerator* g = _mazeGenerator.get())
        g->OnTileChanged.addListener(AnyRef(this), [indicator](MazeTile*, MazeTile* to) {
            if (indicator && to) tween::jump(*indicator, to->transform().position(), 0.3f, 1, 0.2f);
        });
}

void MazeGameManager::OnGameInit() {
    if (Transform* m = _mazeTransform.get()) tween::scale(*m, _initialScale, 0.5f).setEase(Ease::OutBack);
}

void MazeGameManager::OnGameComplete(MazeTile*) {
    // Keeps a repeated completion event from ending the game or starting the walk twice.
    if (_completed) return;
    _completed = true;
    // With a walk, the effects and EndGame below are skipped; listeners of _onMovementEnd learn
    // when it is over.
    if (_moveObjectOnMaze) {
        startRoutine(walk());
        return;
    }
    if (ParticleSystem* p = _sparkleParticle.get()) p->play();
    if (_gameOverSound) {
        AudioHandler* a =
            AudioHandler::HasInstance() ? AudioHandler::Instance() : World::get().findFirst<AudioHandler>();
        if (a) a->PlaySound(_gameOverSound.asset);
    }
    if (auto* game = object().getComponent<MiniGame>()) game->EndGame();
}

Routine MazeGameManager::walk() {
    _onMovementStart.invoke();
    Transform* walker = _objectToMoveTemplate.get();
    std::vector<MazeTile*> tiles =
        _mazeGenerator ? _mazeGenerator->GetCorrectTiles() : std::vector<MazeTile*>{};
    // Two tiles are the least that give a step length. Without them or a walker, the end event
    // still fires so that whoever waits for it goes on.
    if (!walker || tiles.size() < 2) {
        if (!walker)
            log::error("MazeGameManager on " + object().name() + ": _objectToMoveTemplate is not set");
        _onMovementEnd.invoke();
        co_return;
    }
    float speed = _moveSpeed;
    // The negated test also catches NaN, which would otherwise spoil the durations computed below.
    if (!(speed > 0.f)) {
        log::error("MazeGameManager on " + object().name() + ": _moveSpeed must be above 0; 1 is used");
        speed = 1.f;
    }
    Ref<Transform> w(walker);
    // The way to the first tile is timed by its own distance: 3 units at speed 2 take 1.5 s, and a
    // start delay of 0.5 s makes the wait 2 s. Depth is left out of the distance because the
    // walker keeps its own z.
    const float t0 = xyDistance(walker->position(), tiles[0]->transform().position()) / speed;
    Vec3 to = tiles[0]->transform().position();
    to.z = walker->position().z;
    tween::move(*walker, to, t0).setEase(Ease::Linear).setDelay(_moveStartDelay);
    co_await WaitForSeconds(t0 + _moveStartDelay);
    // The spacing of the first two tiles sets the duration of every later step: 1 unit apart at
    // speed 2 means 0.5 s per tile.
    const float step = xyDistance(tiles[0]->transform().position(), tiles[1]->transform().position()) / speed;
    for (size_t i = 0; i + 1 < tiles.size(); ++i) {
        // The walker may have been destroyed during the wait, so it is tested again before each
        // step.
        if (!w) co_return;
        const Vec3 a = tiles[i]->transform().position(), b = tiles[i + 1]->transform().position();
        if (_rotateObject) {
            Vec3 e = w->eulerAngles();
            w->setEulerAngles({e.x, e.y, FacingAngle(a, b)});
        }
        tween::move(*w, {b.x, b.y, w->position().z}, step).setEase(Ease::Linear);
        // Waiting out the tween keeps the moves in sequence; otherwise the next one would start
        // while this one still runs.
        co_await WaitForSeconds(step);
    }
    // No tile follows the last one, so the walker is turned towards the stored end position
    // instead.
    if (w && _rotateObject) {
        Vec3 e = w->eulerAngles();
        w->setEulerAngles({e.x, e.y, FacingAngle(w->position(), _endObjectPosition)});
    }
    log::info("MazeGameManager: the walk reached the end");
    _onMovementEnd.invoke();
}

}  // namespace OrvoBase::Core::GameTemplates::Maze

using MazeGameManager = OrvoBase::Core::GameTemplates::Maze::MazeGameManager;
ENGINE_COMPONENT(MazeGameManager, "MazeGameManager") {
    t.field("_mazeIndex", &MazeGameManager::_mazeIndex);
    t.field("_mazeObjects", &MazeGameManager::_mazeObjects);
    t.field("_startObject", &MazeGameManager::_startObject);
    t.field("_endObject", &MazeGameManager::_endObject);
    t.field("_sparkleParticle", &MazeGameManager::_sparkleParticle);
    t.field("_gameOverSound", &MazeGameManager::_gameOverSound);
    t.field("_indicator", &MazeGameManager::_indicator);
    t.field("_moveObjectOnMaze", &MazeGameManager::_moveObjectOnMaze);
    t.field("_objectToMoveTemplate", &MazeGameManager::_objectToMoveTemplate);
    t.field("_moveStartDelay", &MazeGameManager::_moveStartDelay);
    t.field("_moveSpeed", &MazeGameManager::_moveSpeed);
    t.field("_rotateObject", &MazeGameManager::_rotateObject);
    t.field("_onMovementStart", &MazeGameManager::_onMovementStart);
    t.field("_onMovementEnd", &MazeGameManager::_onMovementEnd);
    t.field("OnPointerDown", &MazeGameManager::OnPointerDown);
    t.field("OnPointerUp", &MazeGameManager::OnPointerUp);
    t.field("OnMazeStart", &MazeGameManager::OnMazeStart);
    t.field("OnMazeComplete", &MazeGameManager::OnMazeComplete);
    t.field("OnCorrectTileEnter", &MazeGameManager::OnCorrectTileEnter);
    t.field("OnIncorrectTileEnter", &MazeGameManager::OnIncorrectTileEnter);
    t.field("OnTileChanged", &MazeGameManager::OnTileChanged);
    t.op("OnGameInit", &MazeGameManager::OnGameInit);
}
