/*
 * Drives a real camera from the live virtual cameras: each frame it updates their poses, picks
 * one, blends toward it when the choice changes, and writes the result to the transform and the
 * Camera. shown_ holds the pose on display and is where the next blend starts; from_ is the start
 * of the current blend. The camera's own pose and lens are saved when the first virtual camera
 * takes over and put back when none is left.
 */
#include "engine/render/VirtualCameraBrain.hpp"

#include <algorithm>

#include "engine/core/FrameOrder.hpp"
#include "engine/core/MathUtil.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Camera.hpp"

namespace engine {

namespace {
// Holds brains from awake to onDestroy, disabled ones included, hence the enabled check in the
// system below.
std::vector<VirtualCameraBrain*>& brains() {
    static std::vector<VirtualCameraBrain*> v;
    return v;
}

[[maybe_unused]] const bool g_registered = [] {
    World::get().addSystem(Phase::PostLate, SystemOrder::VirtualCameras, "virtual cameras", [] {
        // A copy: a brain's update may activate objects and so change the list.
        const std::vector<VirtualCameraBrain*> list = brains();
        for (VirtualCameraBrain* b : list)
            if (b->isActiveAndEnabled()) b->updateBrain();
    });
    return true;
}();

LensProjection resolve(LensProjection p, bool orthographic) {
    if (p != LensProjection::Inherit) return p;
    return orthographic ? LensProjection::Orthographic : LensProjection::Perspective;
}
}  // namespace

const std::vector<VirtualCameraBrain*>& VirtualCameraBrain::all() { return brains(); }

VirtualCameraBrain* VirtualCameraBrain::onMainCamera() {
    Camera* cam = Camera::main();
    return cam ? cam->object().getComponent<VirtualCameraBrain>() : nullptr;
}

void VirtualCameraBrain::awake() {
    brains().push_back(this);
    camera_ = object().getComponent<Camera>();
}

// Nothing is undone here: a disabled brain leaves the camera at the pose shown last.
void VirtualCameraBrain::onDisable() {}

void VirtualCameraBrain::onDestroy() {
    auto& v = brains();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

VirtualCamera* VirtualCameraBrain::choose() {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* vc : VirtualCamera::live()) {
        if (!vc->isLive()) continue;
        // Given priority 10 with stamp 3, priority 20 with stamp 1 and priority 20 with stamp 4,
        // the last one wins.
        if (!best || vc->priority > best->priority ||
            (vc->priority == best->priority && vc->activationStamp() > best->activationStamp()))
            best = vc;
    }
    return best;
}

void VirtualCameraBrain::updateBrain() {
    Camera* cam = camera_.get();
    if (!cam) {
        camera_ = object().getComponent<Camera>();
        cam = camera_.get();
    }
    if (!cam) return;
    // The poses are computed before the choice reads one. The loop walks a copy because an
    // extension may enable or disable cameras.
    for (VirtualCamera* vc : std::vector<VirtualCamera*>(VirtualCamera::live())) vc->updateState();
    VirtualCamera* next = choose();
    if (!next) {
        if (hadActive_) restore();
        hadActive_ = false;
        blending_ = false;
        active_ = {};
        return;
    }
    if (!hadActive_) {
        Transform& t = transform();
        original_.position = t.position();
        original_.rotation = t.rotation();
        // Inherit is only a filler; the real projection is kept in originalOrthographic_.
        original_.lens = {LensProjection::Inherit, cam->fieldOfView, cam->orthographicSize,
                          cam->nearClipPlane, cam->farClipPlane};
        originalOrthographic_ = cam->orthographic;
        saved_ = true;
    }
    // A copy, so resolving Inherit leaves the virtual camera's own state alone. It resolves
    // against the saved projection, since cam->orthographic may by now hold an earlier camera's.
    CameraState target = next->state();
    target.lens.projection = resolve(target.lens.projection, originalOrthographic_);
    if (next != active_.get()) {
        // The first camera cuts, as there is no shown pose to leave. hadActive_ is separate from
        // active_, so the brain still blends away from a camera whose reference has become empty.
        if (hadActive_ && defaultBlendTime > 0.f) {
            // Starting from shown_ lets a blend be interrupted halfway without a jump.
            from_ = shown_;
            blendTime_ = defaultBlendTime;
            blendElapsed_ = 0.f;
            blending_ = true;
        } else {
            blending_ = false;
        }
        active_ = next;
        hadActive_ = true;
    } else if (blending_) {
        blendElapsed_ += Time::deltaTime();
        // A little slack, so a blend of whole frames ends on its last frame despite float sums.
        if (blendElapsed_ >= blendTime_ - 1e-4f) blending_ = false;
    }
    if (!blending_) {
        shown_ = target;
    } else {
        const float t = std::clamp(blendElapsed_ / blendTime_, 0.f, 1.f);
        // Eases in and out: t 0.25 gives 0.15625 and 0.5 gives 0.5. The division above is sound
        // because a blend starts only with a time above zero.
        const float w = t * t * (3.f - 2.f * t);
        shown_.position = from_.position + (target.position - from_.position) * w;
        shown_.rotation = glm::slerp(from_.rotation, target.rotation, w);
        if (from_.lens.projection == target.lens.projection) {
            auto mix = [w](float a, float b) { return a + (b - a) * w; };
            shown_.lens.projection = target.lens.projection;
            shown_.lens.fieldOfView = mix(from_.lens.fieldOfView, target.lens.fieldOfView);
            shown_.lens.orthographicSize = mix(from_.lens.orthographicSize, target.lens.orthographicSize);
            shown_.lens.nearClipPlane = mix(from_.lens.nearClipPlane, target.lens.nearClipPlane);
            shown_.lens.farClipPlane = mix(from_.lens.farClipPlane, target.lens.farClipPlane);
        } else {
            // Nothing lies between the two projections, so the lens switches at once while the
            // pose goes on blending.
            shown_.lens = target.lens;
        }
    }
    apply(shown_);
}

void VirtualCameraBrain::apply(const CameraState& s) {
    Camera* cam = camera_.get();
    if (!cam) return;
    transform().setPosition(s.position);
    transform().setRotation(s.rotation);
    cam->orthographic = s.lens.projection == LensProjection::Orthographic;
    // Just the value this projection uses is written; restore puts both back.
    if (cam->orthographic)
        cam->orthographicSize = s.lens.orthographicSize;
    else
        cam->fieldOfView = s.lens.fieldOfView;
    cam->nearClipPlane = s.lens.nearClipPlane;
    cam->farClipPlane = s.lens.farClipPlane;
}

void VirtualCameraBrain::restore() {
    if (!saved_) return;
    saved_ = false;
    transform().setPosition(original_.position);
    transform().setRotation(original_.rotation);
    if (Camera* cam = camera_.get()) {
        cam->orthographic = originalOrthographic_;
        cam->fieldOfView = original_.lens.fieldOfView;
        cam->orthographicSize = original_.lens.orthographicSize;
        cam->nearClipPlane = original_.lens.nearClipPlane;
        cam->farClipPlane = original_.lens.farClipPlane;
    }
}

void VirtualCameraBrain::onWarped(VirtualCamera& vc, Vec3 delta) {
    // Only the incoming camera counts: under a floating origin every camera is warped, and the outgoing
    // pose of a blend is a snapshot that moves with the incoming one.
    if (active_.get() != &vc) return;
    // warp has already moved the virtual camera's own state, so shifting both stored poses keeps
    // the blend's distances unchanged. The transform moves too, in case this frame's update has
    // already run.
    from_.position += delta;
    shown_.position += delta;
    transform().setPosition(transform().position() + delta);
}

}  // namespace engine

using engine::VirtualCameraBrain;
ENGINE_COMPONENT(VirtualCameraBrain, "VirtualCameraBrain") {
    // A new value counts from the next blend; the running one keeps its blendTime_.
    t.field("defaultBlendTime", &VirtualCameraBrain::defaultBlendTime);
    t.op("SetDefaultBlendTime", &VirtualCameraBrain::setDefaultBlendTime);
}
