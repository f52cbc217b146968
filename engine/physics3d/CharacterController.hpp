#pragma once
// A character's capsule moved by sweeping and sliding against static and kinematic colliders (dynamic
// bodies and triggers do not block it): a skin width, up to four slides, steps up to the step offset onto
// walkable tops, and slopes up to the slope limit. Triggers see it as a kinematic body.
#include "engine/physics3d/Collider.hpp"

namespace engine {

class CharacterController : public Collider {
  public:
    float radius = 0.5f;
    float height = 2.f;
    float skinWidth = 0.02f;
    float stepOffset = 0.3f;
    float slopeLimit = 45.f;  // degrees

    // Moves by motion (world units) this frame; returns true when something was hit.
    bool move(Vec3 motion);
    bool isGrounded() const { return grounded_; }
    // The last move's displacement over the frame's time.
    Vec3 velocity() const { return velocity_; }

  protected:
    uint64_t shapeKey() const override;

  private:
    bool grounded_ = false;
    Vec3 velocity_{0, 0, 0};
};

}  // namespace engine
