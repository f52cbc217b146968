/*
 * Moves the vehicle right by _currentSpeed in each update, while two writers change that speed:
 * the tween begun by StartVehicle and the slowDown routine begun by StopVehicle. Both methods
 * first cancel whichever of the two is running, so they never write side by side. start parks the
 * vehicle at speed 0, so it stands still until StartVehicle is called. Near the end position
 * update calls StopVehicle itself, and the routine then finishes through raiseGameOver.
 */
#include "gamekit/templates/driving_two_lanes/DTLManager.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/render/Camera.hpp"
#include "engine/scene/Instantiate.hpp"

using namespace engine;

namespace OrvoBase::Core::GameTemplates::DrivingTwoLanes {

namespace {
// Turns an angle from 0 to 360 into one around zero, so that a tilt can be clamped on both sides:
// 350 becomes -10, while 10 stays 10.
float fold(float a) { return a > 180.f ? a - 360.f : a; }
}  // namespace

void DTLManager::awake() {
    _thisTransform = Ref<Transform>(&transform());
    if (Transform* v = _vehicleTransform.get())
        if (v->childCount() > 0) _motor = Ref<Transform>(v->child(0));
    if (!_vehicleTransform || !_motor)
        log::error("DTLManager on " + object().name() +
                   ": _vehicleTransform (with its motor child) is not set");
    // The distance between the lanes, by which OnTap moves the motor: 2 with the default heights
    // -2 and 0.
    _yChange = std::fabs(_maxY - _minY);
}

void DTLManager::start() {
    _backgrounds.clear();
    if (Transform* bg = _background.get()) {
        _backgrounds.push_back(Ref<Transform>(bg));
        // The two copies flank the original at x = -25.6 and 25.6, giving the three strips that
        // update moves along.
        for (float x : {-Width, Width}) {
            Ref<Object> copy = instantiate(bg->object(), Vec3{x, 0, -1}, Quat{1, 0, 0, 0}, &transform());
            if (Object* c = copy.get()) {
                c->transform().setPosition({x, 0, -1});
                _backgrounds.push_back(Ref<Transform>(&c->transform()));
            }
        }
    }
    if (Transform* e = _endTransform.get()) e->setPosition(_endPosition);
    if (Camera* cam = Camera::main()) _mainCameraTransform = Ref<Transform>(&cam->transform());
    // The configured speed must be saved before it is zeroed: it is the target of StartVehicle and
    // the upper limit in slowDown.
    _currentSpeedBackup = _currentSpeed;
    _currentSpeed = 0.f;
    // Tap control begins in the bottom lane: half a second in, the motor is put at _minY and the
    // flag follows, so the next tap moves it up.
    if (!_useAlternateControl) {
        Ref<DTLManager> self(this);
        invoke(
            [self] {
                if (!self || !self->_motor) return;
                Vec3 p = self->_motor->position();
                self->_motor->setPosition({p.x, self->_minY, p.z});
                self->_isInBottomLane = true;
            },
            0.5f);
    }
}

void DTLManager::update() {
    Transform* vehicle = _vehicleTransform.get();
    Transform* motor = _motor.get();
    if (!vehicle || !motor) return;
    // _carStopped keeps this from starting a new slow-down in every frame of the glide. The check
    // comes before the return at speed 0, so it also runs while the vehicle stands.
    if (!_carStopped && std::fabs(_endPosition.x - vehicle->position().x) < kEndDistance) {
        const float endX = _endTransform ? _endTransform->position().x : _endPosition.x;
        StopVehicle(endX, true);
    }
    // Strips more than two widths behind the camera jump ahead by three.
    if (Transform* cam = _mainCameraTransform.get())
        for (auto& b : _backgrounds)
            if (Transform* t = b.get(); t && cam->position().x - t->position().x > 50.2f)
                t->setPosition(t->position() + Vec3{3 * Width, 0, 0});
    if (_currentSpeed == 0.f) return;
    const float dt = Time::deltaTime();
    vehicle->setPosition(vehicle->position() + Vec3{_currentSpeed * dt, 0, 0});
    for (auto& tire : _tires)
        if (Transform* t = tire.get()) {
            Vec3 e = t->localEulerAngles();
            // The tires turn 90 degrees per unit driven, so speed 8 gives two turns per second.
            e.z -= _currentSpeed * dt * 90.f;
            t->setLocalEulerAngles(e);
        }
    // Both flags are false until the first press, so the motor keeps its height; after that one of
    // them is always set, and letting go means sinking.
    if (!_useAlternateControl || (!_moveUp && !_moveDown)) return;
    Vec3 p = motor->position();
    float y = p.y;
    // The angle may be read back as 350 or as -10; both are brought into 0 to 360 first and then
    // folded to -10.
    float a = std::fmod(motor->localEulerAngles().z, 360.f);
    if (a < 0) a += 360.f;
    a = fold(a);
    const float step = _angleChange * dt;
    const float v = _currentSpeed * _ySpeedMultiplier * dt;
    // Rising tilts the motor up to _maxAngle, and once it is at _maxY the tilt runs back to 0.
    // With the defaults it climbs 8 * 0.3 = 2.4 units per second and reaches the full 10 degrees
    // from level in a third of a second. The other branch mirrors this for sinking.
    if (_moveUp) {
        y = std::clamp(y + v, _minY, _maxY);
        if (std::fabs(_maxY - y) < 0.0001f)
            a = std::clamp(a - step, 0.f, _maxAngle);
        else
            a = std::clamp(a + step, -_maxAngle, _maxAngle);
    } else {
        y = std::clamp(y - v, _minY, _maxY);
        if (std::fabs(y - _minY) < 0.0001f)
            a = std::clamp(a + step, -_maxAngle, 0.f);
        else
            a = std::clamp(a - step, -_maxAngle, _maxAngle);
    }
    a = fold(a);
    Vec3 e = motor->localEulerAngles();
    motor->setLocalEulerAngles({e.x, e.y, a});
    p = motor->position();
    motor->setPosition({p.x, y, p.z});
}

void DTLManager::OnTap() {
    if (!_acceptInput || _carStopped || !_motor) return;
    // Taps during a lane change are dropped, not queued. The target is computed from the current
    // height, so a tap accepted halfway would end between the lanes.
    _acceptInput = false;
    Transform& m = *_motor;
    const float to = m.localPosition().y + (_isInBottomLane ? _yChange : -_yChange);
    _isInBottomLane = !_isInBottomLane;
    Ref<DTLManager> self(this);
    tween::localMoveY(m, to, EaseDuration).setEase(Ease::InOutSine).onComplete([self] {
        if (self) self->_acceptInput = true;
    });
}

void DTLManager::OnPointerDown() {
    _moveUp = true;
    _moveDown = false;
}

void DTLManager::OnPointerUp() {
    _moveUp = false;
    _moveDown = true;
}

void DTLManager::StartVehicle() {
    // A running slow-down would write the speed beside the speed-up.
    stopSlowDown();
    _speedTween.kill();
    Ref<DTLManager> self(this);
    // Starts from the speed of the moment, so a restart during a slow-down speeds up from there
    // without a jump to 0.
    _speedTween = tween::toFloat([self] { return self ? self->_currentSpeed : 0.f; },
                                 [self](const float& v) {
                                     if (self) self->_currentSpeed = v;
                                 },
                                 _currentSpeedBackup, EaseDuration)
                      .setEase(Ease::InSine)
                      .setTarget(AnyRef(this));
    _carStopped = false;
}

void DTLManager::StopVehicle(float endPosition, bool gameOver) {
    stopSlowDown();
    _speedTween.kill();
    // Set at once, not when the vehicle has come to rest, so taps are refused during the glide
    // too.
    _carStopped = true;
    _slowDown = startRoutine(slowDown(endPosition, gameOver));
}

void DTLManager::stopSlowDown() {
    if (_slowDown.isRunning()) stopRoutine(_slowDown);
    _slowDown = {};
}

// The flag is never cleared, so a vehicle started again after the end does not raise the event a
// second time.
void DTLManager::raiseGameOver() {
    if (_gameOverRaised) return;
    _gameOverRaised = true;
    log::info("DTLManager: the vehicle reached the end");
    OnGameOver.invoke();
}

Routine DTLManager::slowDown(float endPosition, bool gameOver) {
    if (gameOver && _stopInstantlyOnGameOver) {
        _currentSpeed = 0.f;
        raiseGameOver();
        co_return;
    }
    for (;;) {
        if (_currentSpeed <= 0.1f) {
            _currentSpeed = 0.f;
            if (gameOver) raiseGameOver();
            co_return;
        }
        const float x = _vehicleTransform ? _vehicleTransform->position().x : endPosition;
        // The speed equals the distance left, capped at the full speed: with 8 as full speed it
        // holds 8 until 8 units remain, is 4 at 4 units, and the loop ends at 0.1. A vehicle
        // already past the end gets 0 and finishes on the next pass.
        _currentSpeed = std::clamp(endPosition - x, 0.f, _currentSpeedBackup);
        co_await nextFrame();
    }
}

}  // namespace OrvoBase::Core::GameTemplates::DrivingTwoLanes

using DTLManager = OrvoBase::Core::GameTemplates::DrivingTwoLanes::DTLManager;
ENGINE_COMPONENT(DTLManager, "DTLManager") {
    t.field("_vehicleTransform", &DTLManager::_vehicleTransform);
    t.field("_tires", &DTLManager::_tires);
    t.field("_background", &DTLManager::_background);
    t.field("_currentSpeed", &DTLManager::_currentSpeed);
    t.field("_minY", &DTLManager::_minY);
    t.field("_maxY", &DTLManager::_maxY);
    t.field("_endTransform", &DTLManager::_endTransform);
    t.field("_endPosition", &DTLManager::_endPosition);
    t.field("_stopInstantlyOnGameOver", &DTLManager::_stopInstantlyOnGameOver);
    t.field("_useAlternateControl", &DTLManager::_useAlternateControl);
    t.field("_angleChange", &DTLManager::_angleChange);
    t.field("_maxAngle", &DTLManager::_maxAngle);
    t.field("_ySpeedMultiplier", &DTLManager::_ySpeedMultiplier);
    t.field("OnPickObject", &DTLManager::OnPickObject);
    t.field("OnHitObject", &DTLManager::OnHitObject);
    t.field("OnGameOver", &DTLManager::OnGameOver);
    t.op("OnTap", &DTLManager::OnTap);
    t.op("OnPointerDown", &DTLManager::OnPointerDown);
    t.op("OnPointerUp", &DTLManager::OnPointerUp);
    t.op("StartVehicle", &DTLManager::StartVehicle);
}
