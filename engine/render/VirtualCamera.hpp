#pragma once
// Virtual cameras: poses and lenses that a VirtualCameraBrain on a real camera shows. A virtual camera is
// live while its object is active and it is enabled; the brain shows the live one of highest priority
// (a tie goes to the one activated or re-prioritised last).
#include <cstdint>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"

namespace engine {

class Transform;
class VirtualCamera;
class VirtualCameraFraming;

enum class LensProjection { Inherit = 0, Perspective = 1, Orthographic = 2 };

struct LensSettings {
    LensProjection projection = LensProjection::Inherit;
    float fieldOfView = 60.f;  // vertical, degrees
    float orthographicSize = 5.f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
};

// The pose and lens one virtual camera computed this frame.
struct CameraState {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    LensSettings lens;
};

// Added beside a virtual camera: told after its positioning stage (follow and offset), before the
// look-at, and may override the raw position.
class VirtualCameraExtension : public Component {
  public:
    virtual void afterPositioning(VirtualCamera& camera, Vec3& rawPosition) = 0;
};

class VirtualCamera : public Component {
  public:
    int priority = 10;
    LensSettings lens;
    // Without a follow target the camera keeps its own transform's position; without a look-at target
    // its own rotation. With a follow target and an enabled VirtualCameraFraming beside it, the framing
    // places the camera and the follow offset is not used.
    Ref<Transform> follow;
    Vec3 followOffset{0, 0, 0};
    bool offsetInTargetSpace = false;  // false: the offset is in world axes
    Ref<Transform> lookAt;

    // Priority, follow offset and field of view may be written at run time: the brain sees them in the
    // same frame. A new priority (even an equal one) counts as a re-prioritising for ties.
    void setPriority(int p);
    int getPriority() const { return priority; }
    void setFollowOffset(Vec3 offset) { followOffset = offset; }
    Vec3 getFollowOffset() const { return followOffset; }
    void setFieldOfView(float degrees) { lens.fieldOfView = degrees; }
    float getFieldOfView() const { return lens.fieldOfView; }
    // The framing beside this camera, or null.
    VirtualCameraFraming* framing() const;
    // Moves the camera by delta without a blend; a brain showing it (or blending toward or from it)
    // moves its real camera and its blend by the same delta in the same frame.
    void warp(Vec3 delta);

    // Computes the pose of this frame (follow, offset, extensions, look-at) and writes the position and
    // rotation to the camera's own transform. The brains call it once a frame for each live camera.
    const CameraState& updateState();
    const CameraState& state() const { return state_; }
    bool isLive() const { return isActiveAndEnabled(); }
    uint64_t activationStamp() const { return stamp_; }

    // Live virtual cameras in activation order.
    static const std::vector<VirtualCamera*>& live();

    void onEnable() override;
    void onDisable() override;

  private:
    CameraState state_;
    uint64_t stamp_ = 0;
    uint64_t updatedFrame_ = ~uint64_t{0};
};

}  // namespace engine
