#pragma once
// The side-view car: a body and two wheel bodies on motorised wheel joints. Only the rear wheel is
// driven; its motor speed (degrees per second, negative drives right) changes by the acceleration while
// a drive button is held and decays toward 0 without input, clamped to the speed limit, every physics
// step. The wheel pictures follow the bodies and turn a quarter turn per unit travelled. HaltCar brakes
// the car to a stand at a given distance and holds it until CanMove is set again.
#include "engine/audio/AudioClip.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Types.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Joint2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "foundation/SingletonComponent.hpp"

namespace OrvoBase::Core::GameTemplates::CarGame {

class CarController : public Yondl::GameUtils::SingletonComponent<CarController> {
  public:
    bool CanMove = true;
    engine::Ref<engine::Transform> ControlsTransform;
    float SpeedFactor = 0.f;  // in [-1, 1], positive toward +x
    float LastX = 0.f;
    int HorizontalAxisValue = 0;

    virtual void MoveLeft() = 0;
    virtual void MoveRight() = 0;
    virtual void StopCar() = 0;
    virtual void HaltCar(float distance) = 0;
    // The track moved the whole scene by dx along x (the floating origin); LastX follows at the next
    // late step.
    virtual void OnOriginShifted(float dx) { (void)dx; }
};

// The shared driving of both car kinds.
class DrivenCar : public CarController {
  public:
    engine::Ref<engine::WheelJoint2D> _rearWheelJoint, _frontWheelJoint;
    engine::Ref<engine::Transform> _rearWheel, _frontWheel;
    engine::Ref<engine::Transform> _rearWheelGraphics, _frontWheelGraphics;
    float _acceleration = 800.f;
    float _deceleration = -600.f;
    float _maxSpeed = 800.f;
    engine::Ref<engine::Rigidbody2D> _carRigidBody;
    engine::Vec2 _centerOfMassOffset{0, 0};
    engine::JointMotor2D _rearJointMotor, _frontJointMotor;
    float _currentSpeed = 0.f;

    void start() override;
    void fixedUpdate() override;
    void lateUpdate() override;

    void MoveLeft() override { HorizontalAxisValue = -1; }
    void MoveRight() override { HorizontalAxisValue = 1; }
    void StopCar() override { HorizontalAxisValue = 0; }
    void HaltCar(float distance) override;
    // A running stop measures its distance from where it began; that point moves with the scene.
    void OnOriginShifted(float dx) override { _pendingShift += dx; }

    bool IsHalting() const { return _halt.isRunning(); }
    float SpeedLimit() const { return _maxSpeed; }

  protected:
    virtual void afterWheelPictures() {}
    bool _ready = false;

  private:
    engine::Routine halt(float distance, float top);
    engine::RoutineHandle _halt;
    float _haltTop = 0.f;
    float _haltStartX = 0.f;
    float _pendingShift = 0.f;  // applied to _haltStartX when LastX takes the shifted position
};

class BasicCarController : public DrivenCar {
  public:
    engine::Ref<engine::CircleCollider2D> _rearWheelCollider;  // kept for scene data
};

class CandyCarController : public DrivenCar {
  public:
    engine::AssetRef<engine::AudioClip> buttonClickSound;  // kept for scene data
    engine::Ref<engine::Transform> _rearWheelGuardGraphics, _frontWheelGuardGraphics;
    engine::Vec3 _rearGuardOffset{0, 0, 0}, _frontGuardOffset{0, 0, 0};

    void start() override;
    void MoveLeft() override;
    void MoveRight() override;

  protected:
    void afterWheelPictures() override;
};

}  // namespace OrvoBase::Core::GameTemplates::CarGame
