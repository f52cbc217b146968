/*
 * Works out a virtual camera's pose, caches it for the frame and keeps the list of enabled cameras
 * that the brains choose from. updateState runs in a fixed order: follow position, extensions,
 * look-at, then the write to the transform and to state_. Enabling a camera or calling setPriority
 * draws a new stamp from one shared counter, which settles ties between equal priorities.
 */
#include "engine/render/VirtualCamera.hpp"

#include <algorithm>

#include "engine/core/FieldCodec.hpp"
#include "engine/core/MathUtil.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/render/VirtualCameraBrain.hpp"
#include "engine/render/VirtualCameraFraming.hpp"

namespace engine {

namespace {
// Built on first use, so it does not depend on the initialisation order of other files. The
// pointers do not own; onDisable takes them out.
std::vector<VirtualCamera*>& liveList() {
    static std::vector<VirtualCamera*> v;
    return v;
}
uint64_t nextStamp() {
    static uint64_t n = 0;
    return ++n;
}
void erase(VirtualCamera* vc) {
    auto& v = liveList();
    v.erase(std::remove(v.begin(), v.end(), vc), v.end());
}
}  // namespace

const std::vector<VirtualCamera*>& VirtualCamera::live() { return liveList(); }

void VirtualCamera::onEnable() {
    erase(this);
    liveList().push_back(this);
    stamp_ = nextStamp();
    // Stands for no frame yet, so a camera enabled again within a frame computes its pose anew.
    updatedFrame_ = ~uint64_t{0};
}

void VirtualCamera::onDisable() { erase(this); }

void VirtualCamera::setPriority(int p) {
    priority = p;
    stamp_ = nextStamp();
}

void VirtualCamera::warp(Vec3 delta) {
    transform().setPosition(transform().position() + delta);
    // This frame's pose may be cached already, and updateState would then return it unshifted.
    state_.position += delta;
    for (VirtualCameraBrain* b : VirtualCameraBrain::all()) b->onWarped(*this, delta);
}

VirtualCameraFraming* VirtualCamera::framing() const { return object().getComponent<VirtualCameraFraming>(); }

const CameraState& VirtualCamera::updateState() {
    const auto frame = static_cast<uint64_t>(Time::frameCount());
    if (frame == updatedFrame_) return state_;
    updatedFrame_ = frame;
    Transform& self = transform();
    Vec3 pos = self.position();
    if (Transform* f = follow.get()) {
        // With offsetInTargetSpace and a target turned 90 degrees about Y, the offset (0, 2, -5)
        // becomes (-5, 2, 0).
        VirtualCameraFraming* fr = framing();
        if (fr && fr->isActiveAndEnabled())
            pos = fr->framedPosition(f->position(), self.rotation());
        else
            pos = f->position() + (offsetInTargetSpace ? f->rotation() * followOffset : followOffset);
    }
    for (VirtualCameraExtension* e : object().getComponents<VirtualCameraExtension>())
        if (e->isActiveAndEnabled()) e->afterPositioning(*this, pos);
    Quat rot = self.rotation();
    if (Transform* l = lookAt.get()) {
        const Vec3 d = l->position() - pos;
        // At almost no distance there is no direction to normalise, so the current rotation stays.
        if (glm::length(d) > 1e-6f) rot = math::lookRotation(glm::normalize(d), self.up());
    }
    self.setPosition(pos);
    self.setRotation(rot);
    state_.position = pos;
    state_.rotation = rot;
    state_.lens = lens;
    return state_;
}

// The numbers repeat those of LensProjection and have to change with them.
[[maybe_unused]] static const bool kLensEnums =
    registerEnum<LensProjection>({{"Inherit", 0}, {"Perspective", 1}, {"Orthographic", 2}});

ENGINE_RECORD(LensSettings, "LensSettings") {
    t.field("projection", &LensSettings::projection);
    t.field("fieldOfView", &LensSettings::fieldOfView);
    t.field("orthographicSize", &LensSettings::orthographicSize);
    t.field("nearClipPlane", &LensSettings::nearClipPlane);
    t.field("farClipPlane", &LensSettings::farClipPlane);
}

}  // namespace engine

using engine::VirtualCamera;
ENGINE_COMPONENT(VirtualCamera, "VirtualCamera") {
    // Written as a field, priority keeps the old stamp; the SetPriority operation draws a new one.
    t.field("priority", &VirtualCamera::priority);
    t.field("lens", &VirtualCamera::lens);
    t.field("follow", &VirtualCamera::follow);
    t.field("followOffset", &VirtualCamera::followOffset);
    t.field("offsetInTargetSpace", &VirtualCamera::offsetInTargetSpace);
    t.field("lookAt", &VirtualCamera::lookAt);
    t.op("SetPriority", &VirtualCamera::setPriority);
    t.op("SetFieldOfView", &VirtualCamera::setFieldOfView);
}
