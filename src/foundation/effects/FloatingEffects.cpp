/*
 * Moves objects along a sine of the running time. Each bobbing component notes a rest coordinate
 * once and from then on writes rest plus offset, so rounding errors and frame drops never add up.
 * BalloonEffect, UIFloatingEffect and ColoringTemp hold back their per-frame work until a flag
 * says the rest position is noted, while the three Yondl effects note it in awake and share the
 * Wave formula. The registrations at the end expose the tunable fields by name and leave out the
 * noted state.
 */
#include "foundation/effects/FloatingEffects.hpp"

#include <cmath>

#include "engine/core/Object.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/RectTransform.hpp"

using engine::Time;
using engine::Vec3;

void BalloonEffect::start() {
    Vec3 p = transform().position();
    // Must note the same axis that update animates, otherwise the object would swing around the
    // wrong coordinate.
    _initialValue = _effectType == BalloonEffect::EffectType::Horizontal ? p.x : p.y;
    _timeOffset = engine::Random::range(0.f, 1.f);
    started_ = true;
}

void BalloonEffect::update() {
    if (!started_) return;
    Vec3 p = transform().position();
    // With amplitude 20 and speed 2 the value swings 20 either side of the start, one cycle taking
    // 2 pi / 2, about 3.14 s. The random offset is in seconds, so at speed 2 it shifts the phase
    // by up to 2 radians and keeps neighbours out of step.
    const float v = _initialValue + _amplitude * std::sin(_speed * (Time::time() + _timeOffset));
    // The other two coordinates are read afresh, so other code can still move the object along
    // them.
    if (_effectType == BalloonEffect::EffectType::Vertical)
        _targetPos = {p.x, v, p.z};
    else
        _targetPos = {v, p.y, p.z};
    transform().setPosition(_targetPos);
}

void UIFloatingEffect::start() {
    _rectTransform = dynamic_cast<engine::RectTransform*>(&transform());
    // The component is passed as a parameter because a coroutine keeps copies of its parameters,
    // whereas captures would die with the temporary lambda at the end of this statement.
    startRoutine([](UIFloatingEffect* self) -> engine::Routine {
        co_await engine::waitEndOfFrame();
        if (!self->_rectTransform) co_return;
        // Read only after the wait, so position changes made earlier in the frame count towards
        // the rest position.
        self->_targetPos = self->_rectTransform->anchoredPosition();
        self->_initialY = self->_targetPos.y;
        self->_timeOffset = engine::Random::range(0.f, 1.f);
        self->noted_ = true;
    }(this));
}

void UIFloatingEffect::update() {
    if (!noted_ || !_rectTransform) return;
    const float y = _initialY + _amplitude * std::sin(_speed * (Time::time() + _timeOffset));
    // x stays at its noted value, unlike FloatingEffectUI, which rereads it each frame.
    _rectTransform->setAnchoredPosition({_targetPos.x, y});
}

namespace Yondl::GameUtils {

namespace {
float Wave(float amplitude, float speed, float startTime) {
    // With amplitude 1, speed 1 and startTime 0 the offset at time 0 is sin(1), about 0.84, so
    // motion need not begin at the rest height. Changing the amplitude also shifts the phase.
    return amplitude * std::sin(startTime + amplitude + speed * Time::time());
}
}  // namespace

void FloatingEffect2D::awake() {
    // Local space: the bobbing rides along with a moving parent.
    _targetPos = transform().localPosition();
    _originalY = _targetPos.y;
}

void FloatingEffect2D::lateUpdate() {
    Vec3 p = transform().localPosition();
    transform().setLocalPosition({p.x, _originalY + Wave(amplitude, speed, startTime), p.z});
}

void FloatingEffect3D::awake() {
    // World space: the height is fixed here, so a parent that later moves up or down does not
    // carry the object with it.
    _targetPos = transform().position();
    _originalY = _targetPos.y;
}

void FloatingEffect3D::lateUpdate() {
    Vec3 p = transform().position();
    transform().setPosition({p.x, _originalY + Wave(amplitude, speed, startTime), p.z});
}

void FloatingEffectUI::awake() {
    _rectTransform = dynamic_cast<engine::RectTransform*>(&transform());
    if (!_rectTransform) return;
    _targetPos = _rectTransform->anchoredPosition();
    _originalY = _targetPos.y;
}

void FloatingEffectUI::lateUpdate() {
    if (!_rectTransform) return;
    engine::Vec2 p = _rectTransform->anchoredPosition();
    _rectTransform->setAnchoredPosition({p.x, _originalY + Wave(amplitude, speed, startTime)});
}

}  // namespace Yondl::GameUtils

void ColoringTemp::start() {
    startPosition = transform().position();
    started_ = true;
}

void ColoringTemp::update() {
    if (!started_) return;
    // All three coordinates come from startPosition, which undoes any other movement of the
    // object. No phase offset is added, so objects with equal speed bob in step.
    transform().setPosition(
        {startPosition.x, startPosition.y + amplitude * std::sin(Time::time() * speed), startPosition.z});
}

void ExampleBillboard::update() {
    // Copying the rotation keeps the object parallel to the view plane instead of aiming it at the
    // camera's position. Without a main camera the last rotation stays.
    if (engine::Camera* cam = engine::Camera::main()) transform().setRotation(cam->transform().rotation());
}

// The flag only gives the registration a static initialiser to run in.
[[maybe_unused]] static const bool kEffectTypeEnum =
    engine::registerEnum<BalloonEffect::EffectType>({{"Vertical", 0}, {"Horizontal", 1}});

ENGINE_COMPONENT(BalloonEffect, "BalloonEffect") {
    t.field("_effectType", &BalloonEffect::_effectType);
    t.field("_amplitude", &BalloonEffect::_amplitude);
    t.field("_speed", &BalloonEffect::_speed);
}
ENGINE_COMPONENT(UIFloatingEffect, "UIFloatingEffect") {
    t.field("_amplitude", &UIFloatingEffect::_amplitude);
    t.field("_speed", &UIFloatingEffect::_speed);
}
using Yondl::GameUtils::FloatingEffect2D;
using Yondl::GameUtils::FloatingEffect3D;
using Yondl::GameUtils::FloatingEffectUI;
ENGINE_COMPONENT(FloatingEffect2D, "Yondl.GameUtils.FloatingEffect2D") {
    t.field("amplitude", &FloatingEffect2D::amplitude);
    t.field("speed", &FloatingEffect2D::speed);
    t.field("startTime", &FloatingEffect2D::startTime);
}
ENGINE_COMPONENT(FloatingEffect3D, "Yondl.GameUtils.FloatingEffect3D") {
    t.field("amplitude", &FloatingEffect3D::amplitude);
    t.field("speed", &FloatingEffect3D::speed);
    t.field("startTime", &FloatingEffect3D::startTime);
}
ENGINE_COMPONENT(FloatingEffectUI, "Yondl.GameUtils.FloatingEffectUI") {
    t.field("amplitude", &FloatingEffectUI::amplitude);
    t.field("speed", &FloatingEffectUI::speed);
    t.field("startTime", &FloatingEffectUI::startTime);
}
ENGINE_COMPONENT(ColoringTemp, "ColoringTemp") {
    t.field("amplitude", &ColoringTemp::amplitude);
    t.field("speed", &ColoringTemp::speed);
}
ENGINE_COMPONENT(ExampleBillboard, "ExampleBillboard") {}
