#pragma once
// Ray casters: components that report what lies under a screen point. The event system asks every
// active-and-enabled one and orders the hits (UI first). The UI module adds a graphics caster per canvas;
// physics modules add casters attached to cameras.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/input/PointerEventData.hpp"

namespace engine {

class Camera;

class Raycaster : public Component {
  public:
    Raycaster();
    ~Raycaster() override;

    virtual RaycasterKind kind() const = 0;
    // Appends the hits under e.position (screen pixels, origin bottom-left), in any order.
    virtual void raycast(const PointerEventData& e, std::vector<RaycastResult>& out) = 0;
    // The camera the caster sees through: a camera on its own object, else the main camera.
    virtual Camera* eventCamera() const;

    // Every existing caster in creation order (the event system filters by active and enabled).
    static const std::vector<Raycaster*>& all();
};

}  // namespace engine
