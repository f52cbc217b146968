#pragma once
// The two-lane road: the vehicle drives right at a steady speed toward the end marker; a tap switches
// lanes (or, in the alternate control, holding rises and letting go sinks with a tilt). Three copies of
// the background strip leapfrog behind the camera. Near the end marker the vehicle glides to a stop and
// OnGameOver is raised once.
#include <vector>

#include "engine/anim/Tween.hpp"
#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Types.hpp"

namespace OrvoBase::Core::GameTemplates::DrivingTwoLanes {

class DTLManager : public engine::Component {
  public:
    static constexpr float Width = 25.6f;
    static constexpr float EaseDuration = 0.5f;
    static constexpr float kEndDistance = 10.f;

    engine::Ref<engine::Transform> _vehicleTransform;  // its first child is the motor
    std::vector<engine::Ref<engine::Transform>> _tires;
    engine::Ref<engine::Transform> _background;
    float _currentSpeed = 8.f;  // units per second
    float _minY = -2.f, _maxY = 0.f;
    engine::Ref<engine::Transform> _endTransform;
    engine::Vec3 _endPosition{100, 0, 0};
    bool _stopInstantlyOnGameOver = false;
    bool _useAlternateControl = false;
    float _angleChange = 30.f;  // degrees per second
    float _maxAngle = 10.f;     // degrees
    float _ySpeedMultiplier = 0.3f;
    engine::CallbackList<> OnPickObject;
    engine::CallbackList<> OnHitObject;
    engine::CallbackList<> OnGameOver;

    void awake() override;
    void start() override;
    void update() override;

    void OnTap();
    void OnPointerDown();
    void OnPointerUp();
    void StartVehicle();
    void StopVehicle(float endPosition, bool gameOver);

    float CurrentSpeed() const { return _currentSpeed; }
    bool IsInBottomLane() const { return _isInBottomLane; }
    bool AcceptsInput() const { return _acceptInput; }
    bool CarStopped() const { return _carStopped; }
    engine::Transform* Motor() const { return _motor.get(); }
    const std::vector<engine::Ref<engine::Transform>>& Backgrounds() const { return _backgrounds; }

  private:
    engine::Routine slowDown(float endPosition, bool gameOver);
    void stopSlowDown();
    void raiseGameOver();

    std::vector<engine::Ref<engine::Transform>> _backgrounds;
    engine::Ref<engine::Transform> _mainCameraTransform;
    engine::Ref<engine::Transform> _thisTransform;
    engine::Ref<engine::Transform> _motor;
    bool _isInBottomLane = false;
    bool _acceptInput = true;
    bool _carStopped = false;
    float _currentSpeedBackup = 0.f;
    bool _moveUp = false, _moveDown = false;
    float _yChange = 0.f;
    bool _gameOverRaised = false;
    engine::RoutineHandle _slowDown;
    engine::TweenHandle _speedTween;
};

}  // namespace OrvoBase::Core::GameTemplates::DrivingTwoLanes
