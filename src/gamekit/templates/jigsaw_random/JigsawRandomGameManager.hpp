#pragma once
// The random-cut jigsaw: below its object the pieces (Draggable) and the slots (Container) in the same
// order, piece k belonging to slot k; a Counter on the object counts the placed pieces. The pieces park
// off to the side 0.1 s after the start and slide in one after another on init; when every matched slot
// holds its piece the whole picture shows, the pieces go and the game ends 2 s later.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

class Draggable;
class Container;

namespace OrvoBase::Core::GameTemplates::JigsawPuzzleRandom {

class JigsawRandomGameManager : public engine::Component {
  public:
    static constexpr float kParkX = 2.25f;

    void start() override;
    void OnGameInit();

    bool Completed() const { return _completed; }

  private:
    void complete();
    std::vector<engine::Ref<Draggable>> _pieces;
    bool _started = false;
    bool _initPending = false;
    bool _completed = false;
};

}  // namespace OrvoBase::Core::GameTemplates::JigsawPuzzleRandom
