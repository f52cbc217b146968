#pragma once
// The event system's ray caster for 3D colliders, attached to a camera: colliders on its event mask and
// the camera's culling mask, up to far - near along the camera ray, nearest first.
#include <cstdint>

#include "engine/input/Raycaster.hpp"

namespace engine {

class Physics3DRaycaster : public Raycaster {
  public:
    uint32_t eventMask = 0xFFFFFFFFu;  // written at run time too
    RaycasterKind kind() const override { return RaycasterKind::Physics3D; }
    void raycast(const PointerEventData& e, std::vector<RaycastResult>& out) override;
};

}  // namespace engine
