#pragma once
// The mini-game around one maze: it picks the maze, grows it in, forwards the generator's events and,
// on completion, either ends the game with effects or walks an object along the correct path.
#include <vector>

#include "engine/audio/AudioClip.hpp"
#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Types.hpp"
#include "engine/render/ParticleSystem.hpp"

namespace OrvoBase::Core::GameTemplates::Maze {

class MazeGenerator;
class MazeTile;

class MazeGameManager : public engine::Component {
  public:
    int _mazeIndex = 0;
    std::vector<engine::Ref<engine::Transform>> _mazeObjects;
    engine::Ref<engine::Transform> _startObject;
    engine::Ref<engine::Transform> _endObject;
    engine::Ref<engine::ParticleSystem> _sparkleParticle;
    engine::AssetRef<engine::AudioClip> _gameOverSound;
    engine::Ref<engine::Transform> _indicator;
    bool _moveObjectOnMaze = false;
    engine::Ref<engine::Transform> _objectToMoveTemplate;
    float _moveStartDelay = 0.f;
    float _moveSpeed = 1.f;  // world units per second
    bool _rotateObject = false;
    engine::CallbackList<> _onMovementStart;
    engine::CallbackList<> _onMovementEnd;
    engine::CallbackList<MazeTile*> OnPointerDown;
    engine::CallbackList<MazeTile*> OnPointerUp;
    engine::CallbackList<MazeTile*> OnMazeStart;
    engine::CallbackList<MazeTile*> OnMazeComplete;
    engine::CallbackList<MazeTile*> OnCorrectTileEnter;
    engine::CallbackList<MazeTile*> OnIncorrectTileEnter;
    engine::CallbackList<MazeTile*, MazeTile*> OnTileChanged;

    void awake() override;
    void start() override;

    void OnGameInit();
    void OnGameComplete(MazeTile* tile);

    MazeGenerator* Generator() const { return _mazeGenerator.get(); }
    // The z angle that faces from a to b: 90 up, -90 down, 0 right, 180 left.
    static float FacingAngle(engine::Vec3 a, engine::Vec3 b);

  private:
    engine::Routine growIn();
    engine::Routine walk();
    engine::Ref<engine::Transform> _mazeTransform;
    engine::Vec3 _initialScale{1, 1, 1};
    engine::Ref<MazeGenerator> _mazeGenerator;
    engine::Vec3 _endObjectPosition{0, 0, 0};
    bool _completed = false;
};

}  // namespace OrvoBase::Core::GameTemplates::Maze
