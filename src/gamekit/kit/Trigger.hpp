#pragma once
// An entity that reports, every frame, the containers of its tag its interaction collider overlaps:
// enter for new ones and stay for known ones in the query's order, then exit (in the same frame they
// left) for the known ones not seen, in the order they were first seen.
#include <utility>
#include <vector>

#include "engine/core/CallbackList.hpp"
#include "gamekit/kit/Entity.hpp"

class Trigger : public Entity {
  public:
    engine::CallbackList<> OnOverlapEnter;
    engine::CallbackList<> OnOverlapStay;
    engine::CallbackList<> OnOverlapExit;

    void update() override;
    // The containers currently overlapped, in the order they were first seen.
    std::vector<Container*> TouchingContainers() const;

  private:
    // Insertion-ordered: container -> seen in the current frame.
    std::vector<std::pair<engine::Ref<Container>, bool>> _touchingEntities;
};
