/*
 * Each late step turns the car's SpeedFactor into an eased field of view, a matching orthographic
 * size and a follow position, and places the car camera there while following is on.
 * MoveToPosition and ResetPosition are static and tween the shared CarCamera, so callers need no
 * controller instance. The first turns following off so that the late step does not overwrite the
 * tween; the second turns it on again once its tween ends.
 */
#include "gamekit/templates/car_game/CarGameCameraController.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "gamekit/templates/car_game/CarController.hpp"

using namespace engine;

namespace OrvoBase::Core::GameTemplates::CarGame {

void CarGameCameraController::awake() {
    // Read before the tags change hands, because onDestroy gives the MainCamera tag back to this
    // very camera.
    _prevMainCam = Ref<Camera>(Camera::main());
    CarCamera = _carCamera;
    _isFollowing = true;
    FOV = _minFov;
    if (Camera* prev = _prevMainCam.get()) prev->object().setTag("Untagged");
    if (Camera* input = _inputCamera.get()) input->object().setTag("MainCamera");
}

void CarGameCameraController::onDestroy() {
    if (Camera* prev = _prevMainCam.get()) prev->object().setTag("MainCamera");
    if (Camera* input = _inputCamera.get()) input->object().setTag("Untagged");
}

void CarGameCameraController::lateUpdate() {
    CarController* car = CarController::Instance();
    const float factor = car ? car->SpeedFactor : 0.f;
    float a = std::fabs(factor);
    const float dir = a < 0.01f ? 0.f : (factor >= 0.f ? 1.f : -1.f);
    a = std::min(a, 1.f);
    // Smoothstep is flat at both ends, so zoom and look-ahead start and settle gently. A factor of
    // 0.5 gives s = 0.25 * 2 = 0.5 and, with the default 8 and 10 degrees, a target of 9.
    const float s = a * a * (3.f - 2.f * a);
    const float target = _minFov + (_maxFov - _minFov) * s;
    const float gap = target - FOV;
    // The gap shrinks by the share 4 * deltaTime; a frame of 0.25 s or longer lands on the target
    // instead of passing it.
    const float step = std::fabs(gap) * 4.f * Time::deltaTime();
    FOV = std::fabs(gap) <= step ? target : FOV + (gap > 0 ? step : -step);
    constexpr float kDegToRad = 3.14159265358979f / 180.f;
    // Half the height seen at _camDistance: at 8 degrees, 60 * tan(4 degrees) is about 4.2.
    OrthographicSize = _camDistance * std::tan(FOV * 0.5f * kDegToRad);
    if (VirtualCamera* vc = _carCamera.get()) vc->lens.fieldOfView = FOV;
    if (Camera* input = _inputCamera.get()) {
        input->orthographicSize = OrthographicSize;
        if (Camera* prev = _prevMainCam.get()) input->transform().setPosition(prev->transform().position());
    }
    // Computed while following is off too, because ResetPosition takes this value as its target.
    if (Transform* f = _followTransform.get()) {
        const Vec3 p = f->position();
        _followCamPosition = {p.x + _lookAheadOffsetX * dir * s, p.y, p.z - _camDistance};
    }
    if (_isFollowing)
        if (VirtualCamera* vc = _carCamera.get()) vc->transform().setPosition(_followCamPosition);
}

void CarGameCameraController::MoveToPosition(Vec3 position, float duration, std::function<void()> onComplete,
                                             Ease ease) {
    _isFollowing = false;
    VirtualCamera* vc = CarCamera.get();
    if (!vc) return;
    tween::move(vc->transform(), position, duration).setEase(ease).onComplete([onComplete] {
        if (onComplete) onComplete();
    });
}

void CarGameCameraController::ResetPosition(float duration, std::function<void()> onComplete, Ease ease) {
    VirtualCamera* vc = CarCamera.get();
    if (!vc) {
        _isFollowing = true;
        return;
    }
    tween::move(vc->transform(), _followCamPosition, duration).setEase(ease).onComplete([onComplete] {
        if (onComplete) onComplete();
        _isFollowing = true;
    });
}

}  // namespace OrvoBase::Core::GameTemplates::CarGame

using CarGameCameraController = OrvoBase::Core::GameTemplates::CarGame::CarGameCameraController;
ENGINE_COMPONENT(CarGameCameraController, "CarGameCameraController") {
    t.field("_inputCamera", &CarGameCameraController::_inputCamera);
    t.field("_carCamera", &CarGameCameraController::_carCamera);
    t.field("_followTransform", &CarGameCameraController::_followTransform);
    t.field("_lookAheadOffsetX", &CarGameCameraController::_lookAheadOffsetX);
    t.field("_minFov", &CarGameCameraController::_minFov);
    t.field("_maxFov", &CarGameCameraController::_maxFov);
    t.field("_camDistance", &CarGameCameraController::_camDistance);
}
