#pragma once
// The UI ray caster of a root canvas: hits every ray-cast-target graphic under the pointer, inside
// its clip masks and not behind a group that lets pointers through. Added to root canvases that lack one.
#include "engine/input/Raycaster.hpp"

namespace engine {

class GraphicRaycaster : public Raycaster {
  public:
    bool ignoreReversedGraphics = true;

    RaycasterKind kind() const override { return RaycasterKind::UI; }
    void raycast(const PointerEventData& e, std::vector<RaycastResult>& out) override;
    Camera* eventCamera() const override;
};

}  // namespace engine
