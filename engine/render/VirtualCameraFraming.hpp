#pragma once
// Framing: placed beside a virtual camera with a follow target, it replaces the follow offset in the
// camera's positioning stage. The camera keeps its own rotation and stands cameraDistance behind the
// tracked point along its forward axis: position = target + trackedObjectOffset - forward x distance.
// Both values may be written at run time; the next positioning (the same frame, when written before the
// late updates end) uses them.
#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"

namespace engine {

class VirtualCameraFraming : public Component {
  public:
    Vec3 trackedObjectOffset{0, 0, 0};  // world axes, added to the follow target's position
    float cameraDistance = 10.f;        // world units along the camera's forward; negative is clamped to 0

    void setTrackedObjectOffset(Vec3 offset) { trackedObjectOffset = offset; }
    void setCameraDistance(float d) { cameraDistance = d; }

    // The camera position framing targetPosition with the given rotation.
    Vec3 framedPosition(Vec3 targetPosition, Quat rotation) const;
};

}  // namespace engine
