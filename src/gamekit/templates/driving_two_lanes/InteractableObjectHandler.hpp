#pragma once
// Lays out one row of pick-ups or obstacles at the first frame: object i is a copy of template
// i mod (number of templates) at (_startX + _deltaX i, one of the two lane heights at random, 0).
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

class SpriteRendererGroup;

namespace OrvoBase::Core::GameTemplates::DrivingTwoLanes {

class DTLManager;
class InteractableObject;

class InteractableObjectHandler : public engine::Component {
  public:
    std::vector<engine::Ref<InteractableObject>> _interactableObjectTemplates;
    float _startX = 10.f, _deltaX = 8.f;
    float _minY = -2.f, _maxY = 0.f;
    int _count = 0;
    bool _isPickable = true;
    engine::Ref<DTLManager> _manager;
    engine::Ref<engine::Object> _vehicleInteractable;
    engine::Ref<::SpriteRendererGroup> _vehicleSpriteRendererGroup;

    void start() override;

    const std::vector<engine::Ref<InteractableObject>>& Laid() const { return _laid; }

  private:
    std::vector<engine::Ref<InteractableObject>> _laid;
};

}  // namespace OrvoBase::Core::GameTemplates::DrivingTwoLanes
