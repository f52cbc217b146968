#pragma once
// The event system's ray caster for 2D colliders, attached to a camera. Hits are the colliders containing
// the point where the camera ray meets each collider's plane; they sort by sorting layer, order, distance.
#include <cstdint>

#include "engine/input/Raycaster.hpp"

namespace engine {

class Physics2DRaycaster : public Raycaster {
  public:
    uint32_t eventMask = 0xFFFFFFFFu;
    float maxRayIntersections = 0;  // unused; kept for content
    RaycasterKind kind() const override { return RaycasterKind::Physics2D; }
    void raycast(const PointerEventData& e, std::vector<RaycastResult>& out) override;
};

}  // namespace engine
