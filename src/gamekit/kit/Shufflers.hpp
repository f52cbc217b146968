#pragma once
// Position shufflers: they exchange only world positions; order, rotations and parents stay. A hider for
// screens whose aspect ratio (width / height) is at most a threshold.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Transform.hpp"

class ChildrenPositionShuffler : public engine::Component {
  public:
    bool shuffleOnCreate = true;
    void awake() override;
    void Shuffle();

  private:
    std::vector<engine::Ref<engine::Transform>> _childrenTransforms;
};

class PositionShuffler : public engine::Component {
  public:
    std::vector<engine::Ref<engine::Transform>> transforms;
    bool shuffleOnCreate = true;
    void awake() override;
    void Shuffle();

  private:
    std::vector<engine::Ref<engine::Transform>> _transforms;
};

class DisableByScreenAspectRatio : public engine::Component {
  public:
    float minScreenRatioToDisable = 1.5f;
    void awake() override;
};
