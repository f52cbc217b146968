/*
 * Works out where a camera with a given rotation must stand to have the tracked point straight
 * ahead, and registers the framing's fields and distance setter by name.
 */
#include "engine/render/VirtualCameraFraming.hpp"

#include <algorithm>

#include "engine/core/TypeRegistry.hpp"

namespace engine {

Vec3 VirtualCameraFraming::framedPosition(Vec3 targetPosition, Quat rotation) const {
    // Local +Z is forward: with no rotation or offset, target (0, 0, 0) and distance 10 give (0,
    // 0, -10).
    const Vec3 forward = rotation * Vec3(0, 0, 1);
    return targetPosition + trackedObjectOffset - forward * std::max(0.f, cameraDistance);
}

}  // namespace engine

using engine::VirtualCameraFraming;
ENGINE_COMPONENT(VirtualCameraFraming, "VirtualCameraFraming") {
    t.field("trackedObjectOffset", &VirtualCameraFraming::trackedObjectOffset);
    t.field("cameraDistance", &VirtualCameraFraming::cameraDistance);
    t.op("SetCameraDistance", &VirtualCameraFraming::setCameraDistance);
}
