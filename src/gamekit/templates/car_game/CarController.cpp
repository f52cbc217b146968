/*
 * Drives a two-wheeled car through the motors of its wheel joints. fixedUpdate turns the input
 * axis into a rear motor speed, and lateUpdate makes the wheel pictures follow the physics wheels
 * and spin. The halt routine brakes by lowering _maxSpeed, which the clamp in fixedUpdate then
 * applies. If start finds a reference missing, _ready is not set and both updates do nothing.
 * CandyCarController adds mudguard pictures, moved through the afterWheelPictures hook, and button
 * sounds.
 */
#include "gamekit/templates/car_game/CarController.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "foundation/CommonSound.hpp"
#include "foundation/PluginManager.hpp"

using namespace engine;

namespace OrvoBase::Core::GameTemplates::CarGame {

void DrivenCar::start() {
    // Checked before anything is changed, so a failed start leaves the joints and body untouched.
    // Only the first missing name is logged.
    const char* missing = !_rearWheelJoint       ? "_rearWheelJoint"
                          : !_frontWheelJoint    ? "_frontWheelJoint"
                          : !_carRigidBody       ? "_carRigidBody"
                          : !_rearWheel          ? "_rearWheel"
                          : !_frontWheel         ? "_frontWheel"
                          : !_rearWheelGraphics  ? "_rearWheelGraphics"
                          : !_frontWheelGraphics ? "_frontWheelGraphics"
                                                 : nullptr;
    if (missing) {
        log::error(object().name() + ": the car's " + std::string(missing) +
                   " is not set; the car stays still");
        return;
    }
    // These copies are written back to the joints on each fixed step, so a motor changed directly
    // on a joint does not last.
    _rearJointMotor = _rearWheelJoint->motor;
    _frontJointMotor = _frontWheelJoint->motor;
    _carRigidBody->setCenterOfMass(_carRigidBody->centerOfMass() + _centerOfMassOffset);
    // Gives the first lateUpdate a real starting x to measure its turn from.
    LastX = _rearWheelGraphics->position().x;
    _ready = true;
}

void DrivenCar::fixedUpdate() {
    if (!_ready) return;
    const float dt = Time::fixedDeltaTime();
    float s = _rearJointMotor.motorSpeed;
    // A positive axis drives the motor speed negative: with _acceleration 500 and a step of 0.02
    // s, s goes from 0 to -10.
    if (HorizontalAxisValue > 0)
        s -= _acceleration * dt;
    else if (HorizontalAxisValue < 0)
        s += _acceleration * dt;
    else if (s > 0)
        s += _deceleration * dt;
    else if (s < 0)
        s -= _deceleration * dt;
    // The inner max keeps the bounds in order, because std::clamp is undefined when the low bound
    // exceeds the high one. A limit lowered to 100 pulls a speed of -300 to -100 in one step.
    s = std::clamp(s, -std::max(_maxSpeed, 0.f), std::max(_maxSpeed, 0.f));
    _currentSpeed = s;
    // Lies between -1 and 1, with the sign turned so that a positive axis leads to a positive
    // factor. A limit near 0 gives 0 and avoids the division.
    SpeedFactor = _maxSpeed <= 0.0001f ? 0.f : -s / _maxSpeed;
    _rearJointMotor.motorSpeed = s;
    _rearWheelJoint->motor = _rearJointMotor;
    _rearWheelJoint->useMotor = true;
    _frontWheelJoint->motor = _frontJointMotor;
}

void DrivenCar::lateUpdate() {
    if (!_ready) return;
    _rearWheelGraphics->setPosition(_rearWheel->position());
    _frontWheelGraphics->setPosition(_frontWheel->position());
    afterWheelPictures();
    const float x = _rearWheelGraphics->position().x;
    // 1 unit of travel to the right turns the pictures by -90 degrees about z. The rear picture's
    // travel is used for both wheels, and their size plays no part.
    const float turn = -(x - LastX) * 90.f;
    for (engine::Transform* g : {_rearWheelGraphics.get(), _frontWheelGraphics.get()}) {
        Vec3 e = g->localEulerAngles();
        g->setLocalEulerAngles({e.x, e.y, e.z + turn});
    }
    LastX = x;
    // Applied together with the new LastX, because halt measures the distance between the two;
    // then zeroed so that a shift counts once.
    _haltStartX += _pendingShift;
    _pendingShift = 0.f;
}

void DrivenCar::HaltCar(float distance) {
    // A second stop replaces the first and keeps the limit the first saved: the running one has
    // lowered the limit (or set it to 0), which must never become the value restored.
    float top = _maxSpeed;
    if (_halt.isRunning()) {
        stopRoutine(_halt);
        top = _haltTop;
    }
    _haltTop = top;
    _halt = startRoutine(halt(distance, top));
}

// Lowers _maxSpeed along a smoothstep of the share t of the span already covered, then holds it at
// 0 until CanMove is set. With top 100 and a distance of 10, the limit is 50 after 5 units; at 8
// units the curve has come down to about 10.4 and the loop ends, dropping the limit to 0.
Routine DrivenCar::halt(float distance, float top) {
    _haltStartX = LastX;
    // A distance of (almost) 0 holds at once; a car already past the point brakes over the same distance.
    const float span = std::fabs(distance);
    while (span > 1e-4f) {
        const float t = std::fabs(LastX - _haltStartX) / span;
        // The speed test ends braking for a car at 1% of top or less, which might otherwise never
        // cover 80% of the span.
        if (t >= 0.8f || std::fabs(_currentSpeed) <= 0.01f * top) break;
        const float k = std::clamp(t, 0.f, 1.f);
        _maxSpeed = top * (1.f - (3 * k * k - 2 * k * k * k));
        co_await waitFixedStep();
    }
    _maxSpeed = 0.f;
    // The routine does not set CanMove back itself; the saved limit returns only after something
    // else does.
    CanMove = false;
    while (!CanMove) co_await nextFrame();
    _maxSpeed = top;
}

void CandyCarController::start() {
    DrivenCar::start();
    // The offsets below read the wheel pictures, which are known to be set only when the base
    // start succeeded.
    if (!_ready) return;
    if (!_rearWheelGuardGraphics || !_frontWheelGuardGraphics) {
        log::error(object().name() + ": the car's mudguard pictures are not set; they stay where they are");
        return;
    }
    // Local positions are subtracted, so guard and wheel picture need the same parent for the
    // offset to fit.
    _rearGuardOffset = _rearWheelGuardGraphics->localPosition() - _rearWheelGraphics->localPosition();
    _frontGuardOffset = _frontWheelGuardGraphics->localPosition() - _frontWheelGraphics->localPosition();
}

// Runs after the wheel pictures have moved and before they spin; only position is copied, so the
// guards do not turn with the wheels.
void CandyCarController::afterWheelPictures() {
    if (_rearWheelGuardGraphics)
        _rearWheelGuardGraphics->setLocalPosition(_rearWheelGraphics->localPosition() + _rearGuardOffset);
    if (_frontWheelGuardGraphics)
        _frontWheelGuardGraphics->setLocalPosition(_frontWheelGraphics->localPosition() + _frontGuardOffset);
}

void CandyCarController::MoveLeft() {
    DrivenCar::MoveLeft();
    // The sound is optional: without a plugin manager the car still gets its move call.
    if (PluginManager* pm = PluginManager::Instance()) pm->PlaySound(CommonSound::ExtraButtonClick1);
}

void CandyCarController::MoveRight() {
    DrivenCar::MoveRight();
    if (PluginManager* pm = PluginManager::Instance()) pm->PlaySound(CommonSound::ExtraButtonClick1);
}

}  // namespace OrvoBase::Core::GameTemplates::CarGame

namespace {
// Shared by both car types. The address of an inherited member has the base class's
// pointer-to-member type, so each one is cast to a member pointer of C, the type being registered.
template <class C, class R>
void carFields(R& t) {
    t.field("CanMove", static_cast<decltype(C::CanMove) C::*>(&C::CanMove));
    t.field("ControlsTransform", static_cast<decltype(C::ControlsTransform) C::*>(&C::ControlsTransform));
    t.field("_rearWheelJoint", static_cast<decltype(C::_rearWheelJoint) C::*>(&C::_rearWheelJoint));
    t.field("_frontWheelJoint", static_cast<decltype(C::_frontWheelJoint) C::*>(&C::_frontWheelJoint));
    t.field("_rearWheel", static_cast<decltype(C::_rearWheel) C::*>(&C::_rearWheel));
    t.field("_frontWheel", static_cast<decltype(C::_frontWheel) C::*>(&C::_frontWheel));
    t.field("_rearWheelGraphics", static_cast<decltype(C::_rearWheelGraphics) C::*>(&C::_rearWheelGraphics));
    t.field("_frontWheelGraphics",
            static_cast<decltype(C::_frontWheelGraphics) C::*>(&C::_frontWheelGraphics));
    t.field("_acceleration", static_cast<decltype(C::_acceleration) C::*>(&C::_acceleration));
    t.field("_deceleration", static_cast<decltype(C::_deceleration) C::*>(&C::_deceleration));
    t.field("_maxSpeed", static_cast<decltype(C::_maxSpeed) C::*>(&C::_maxSpeed));
    t.field("_carRigidBody", static_cast<decltype(C::_carRigidBody) C::*>(&C::_carRigidBody));
    t.field("_centerOfMassOffset",
            static_cast<decltype(C::_centerOfMassOffset) C::*>(&C::_centerOfMassOffset));
    t.op("MoveLeft", static_cast<void (C::*)()>(&C::MoveLeft));
    t.op("MoveRight", static_cast<void (C::*)()>(&C::MoveRight));
    t.op("StopCar", static_cast<void (C::*)()>(&C::StopCar));
    t.op("HaltCar", static_cast<void (C::*)(float)>(&C::HaltCar));
}
}  // namespace

using BasicCarController = OrvoBase::Core::GameTemplates::CarGame::BasicCarController;
ENGINE_COMPONENT(BasicCarController, "BasicCarController") {
    carFields<BasicCarController>(t);
    t.field("_rearWheelCollider", &BasicCarController::_rearWheelCollider);
}

using CandyCarController = OrvoBase::Core::GameTemplates::CarGame::CandyCarController;
ENGINE_COMPONENT(CandyCarController, "CandyCarController") {
    carFields<CandyCarController>(t);
    t.field("buttonClickSound", &CandyCarController::buttonClickSound);
    t.field("_rearWheelGuardGraphics", &CandyCarController::_rearWheelGuardGraphics);
    t.field("_frontWheelGuardGraphics", &CandyCarController::_frontWheelGuardGraphics);
}
