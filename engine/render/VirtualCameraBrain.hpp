#pragma once
// The brain on a real camera: each frame, after the late updates, it shows the live virtual camera of
// highest priority. A change of live camera blends over defaultBlendTime (0 cuts), eased in and out:
// position lerped, rotation slerped, lens lerped; between two projections the blend takes the incoming
// projection and lens at its start. A change during a blend starts from the blended pose of that moment.
// When no virtual camera is live any more the real camera gets back the pose, projection and lens it
// had before the first went live, so one scene camera serves a sequence of games.
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/render/VirtualCamera.hpp"

namespace engine {

class Camera;

class VirtualCameraBrain : public Component {
  public:
    float defaultBlendTime = 2.f;  // seconds

    // Written at run time, it times the blends that start from then on; a running blend keeps its time.
    void setDefaultBlendTime(float seconds) { defaultBlendTime = seconds; }
    float getDefaultBlendTime() const { return defaultBlendTime; }

    // The brain on the main camera (the enabled camera tagged "MainCamera"), or null when it has none.
    static VirtualCameraBrain* onMainCamera();

    VirtualCamera* activeCamera() const { return active_.get(); }
    bool isBlending() const { return blending_; }

    // Runs in the frame phase reserved for the virtual cameras (after the late updates).
    void updateBrain();
    void onWarped(VirtualCamera& vc, Vec3 delta);

    void awake() override;
    void onDisable() override;
    void onDestroy() override;

    static const std::vector<VirtualCameraBrain*>& all();

  private:
    void apply(const CameraState& s);
    void restore();
    static VirtualCamera* choose();

    Ref<Camera> camera_;
    Ref<VirtualCamera> active_;
    bool hadActive_ = false;
    bool blending_ = false;
    float blendTime_ = 0.f, blendElapsed_ = 0.f;
    CameraState from_;
    CameraState shown_;
    bool saved_ = false;
    CameraState original_;
    bool originalOrthographic_ = true;
};

}  // namespace engine
