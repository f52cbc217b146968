#pragma once
// The car game's view: a perspective virtual camera follows the car, looking ahead in the driving
// direction and widening its field of view with speed; an orthographic input camera covers the same
// world rectangle at the car's depth and is the main camera (touches go through it) while this lives.
// The statics are shared with the track's puzzle tiles. Each controller starts with following on and
// the field of view at rest, whatever an earlier car game left.
#include <functional>
#include <vector>

#include "engine/anim/Ease.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/VirtualCamera.hpp"

namespace OrvoBase::Core::GameTemplates::CarGame {

class CarGameCameraController : public engine::Component {
  public:
    engine::Ref<engine::Camera> _inputCamera;
    engine::Ref<engine::VirtualCamera> _carCamera;
    engine::Ref<engine::Transform> _followTransform;
    float _lookAheadOffsetX = 0.f;
    float _minFov = 8.f, _maxFov = 10.f;  // degrees
    float _camDistance = 60.f;

    static inline float OrthographicSize = 0.f;
    static inline float FOV = 0.f;
    static inline engine::Ref<engine::VirtualCamera> CarCamera;

    void awake() override;
    void lateUpdate() override;
    void onDestroy() override;

    static void MoveToPosition(engine::Vec3 position, float duration, std::function<void()> onComplete,
                               engine::Ease ease);
    static void ResetPosition(float duration, std::function<void()> onComplete, engine::Ease ease);
    static bool IsFollowing() { return _isFollowing; }
    static engine::Vec3 FollowCamPosition() { return _followCamPosition; }

  private:
    static inline bool _isFollowing = true;
    static inline engine::Vec3 _followCamPosition{0, 0, 0};
    engine::Ref<engine::Camera> _prevMainCam;
};

}  // namespace OrvoBase::Core::GameTemplates::CarGame
