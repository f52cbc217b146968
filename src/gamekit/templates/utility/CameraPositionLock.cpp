/*
 * Overrides single axes of a camera position that has already been computed, writing through the
 * reference it is handed.
 */
#include "gamekit/templates/utility/CameraPositionLock.hpp"

#include "engine/core/TypeRegistry.hpp"

namespace OrvoBase::GameTemplates::UtilityScripts {

void CameraPositionLock::afterPositioning(engine::VirtualCamera&, engine::Vec3& rawPosition) {
    // Each axis is tested by itself: with LockY alone and CameraPosition (0, 3, 0), a computed (7,
    // 5, -10) becomes (7, 3, -10).
    if (LockX) rawPosition.x = CameraPosition.x;
    if (LockY) rawPosition.y = CameraPosition.y;
    if (LockZ) rawPosition.z = CameraPosition.z;
}

}  // namespace OrvoBase::GameTemplates::UtilityScripts

using CameraPositionLock = OrvoBase::GameTemplates::UtilityScripts::CameraPositionLock;
ENGINE_COMPONENT(CameraPositionLock, "CameraPositionLock") {
    t.field("LockX", &CameraPositionLock::LockX);
    t.field("LockY", &CameraPositionLock::LockY);
    t.field("LockZ", &CameraPositionLock::LockZ);
    t.field("CameraPosition", &CameraPositionLock::CameraPosition);
}
