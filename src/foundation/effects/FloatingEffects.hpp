#pragma once
// Objects that bob on a sine each frame, computed directly from the running time (no tweens), and
// a billboard that copies the main camera's rotation.
#include "engine/core/Component.hpp"
#include "engine/core/Types.hpp"

namespace engine {
class RectTransform;
}

// y (or x) = start + amplitude sin(speed (t + offset)) in world space, offset random in 0..1.
class BalloonEffect : public engine::Component {
  public:
    enum class EffectType { Vertical = 0, Horizontal = 1 };
    EffectType _effectType = EffectType::Vertical;
    float _amplitude = 20.f;
    float _speed = 2.f;
    engine::Vec3 _targetPos{0, 0, 0};
    float _initialValue = 0.f;
    float _timeOffset = 0.f;

    void start() override;
    void update() override;

  private:
    bool started_ = false;
};

// Anchored y = noted y + amplitude sin(speed (t + offset)), once the end of its first frame noted y.
class UIFloatingEffect : public engine::Component {
  public:
    float _amplitude = 20.f;
    float _speed = 2.f;
    engine::RectTransform* _rectTransform = nullptr;
    engine::Vec2 _targetPos{0, 0};
    float _initialY = 0.f;
    float _timeOffset = 0.f;

    void start() override;
    void update() override;

  private:
    bool noted_ = false;
};

namespace Yondl::GameUtils {

// The three share y = noted y + amplitude sin(startTime + amplitude + speed t): the amplitude is part
// of the sine's argument too, which sets each object's phase in the screens built with them.
class FloatingEffect2D : public engine::Component {
  public:
    float amplitude = 1.f;
    float speed = 1.f;
    float startTime = 0.f;
    float _originalY = 0.f;
    engine::Vec3 _targetPos{0, 0, 0};

    void awake() override;
    void lateUpdate() override;
};

class FloatingEffect3D : public engine::Component {
  public:
    float amplitude = 1.f;
    float speed = 1.f;
    float startTime = 0.f;
    float _originalY = 0.f;
    engine::Vec3 _targetPos{0, 0, 0};

    void awake() override;
    void lateUpdate() override;
};

class FloatingEffectUI : public engine::Component {
  public:
    float amplitude = 30.f;
    float speed = 1.f;
    float startTime = 0.f;
    float _originalY = 0.f;
    engine::Vec2 _targetPos{0, 0};
    engine::RectTransform* _rectTransform = nullptr;

    void awake() override;
    void lateUpdate() override;
};

}  // namespace Yondl::GameUtils

// y = noted y + amplitude sin(t speed); x and z fixed.
class ColoringTemp : public engine::Component {
  public:
    float amplitude = 1.f;
    float speed = 2.f;
    engine::Vec3 startPosition{0, 0, 0};

    void start() override;
    void update() override;

  private:
    bool started_ = false;
};

class ExampleBillboard : public engine::Component {
  public:
    void update() override;
};
