#pragma once
// An extension of a virtual camera: after the camera's positioning stage its locked axes take
// CameraPosition; unlocked axes keep the computed value (a road game keeps y and z while x follows).
#include "engine/render/VirtualCamera.hpp"

namespace OrvoBase::GameTemplates::UtilityScripts {

class CameraPositionLock : public engine::VirtualCameraExtension {
  public:
    bool LockX = false;
    bool LockY = false;
    bool LockZ = false;
    engine::Vec3 CameraPosition{0, 0, 0};

    void afterPositioning(engine::VirtualCamera& camera, engine::Vec3& rawPosition) override;
};

}  // namespace OrvoBase::GameTemplates::UtilityScripts
