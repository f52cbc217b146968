/*
 * Turns a slider position into an object's rotation or scale. start() finds the slider, a press
 * writes the object's remembered value into it, shows it and subscribes, and each reported change
 * then reaches UpdateScale. That reads the slider's current value, maps it per axis between the
 * min and max targets, and starts a tween towards the result. The SliderHandler is shared state:
 * its CurrentSliderValue belongs to the object pressed last, so each object keeps its own copy for
 * the next press.
 */
#include "foundation/scroll/SliderTargets.hpp"

#include <cmath>

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "foundation/scroll/SliderHandler.hpp"

namespace {
// Null both when no object has the tag and when the tagged object lacks a SliderHandler; start()
// treats the two alike.
SliderHandler* TaggedSlider(const char* tag) {
    engine::Object* o = engine::World::get().findWithTag(tag);
    return o ? o->getComponent<SliderHandler>() : nullptr;
}

// Unclamped, so a value outside the slider's range extrapolates.
float SliderT(const SliderHandler& s) {
    const float range = s.MaxSliderValue - s.MinSliderValue;
    // With a range of 0 to 2, a value of 0.5 gives 0.25 and a value of 3 gives 1.5. An empty range
    // would divide by zero, so it yields 0, the min target.
    return range != 0 ? (s.CurrentSliderValue - s.MinSliderValue) / range : 0.f;
}

// Angles are lerped over 0..360, so 350 to 10 turns the long way round, as content is authored.
float Degrees360(float a) {
    // fmod keeps the sign of its input: -90 stays -90 and is lifted to 270, while 360 comes out as
    // 0.
    float r = std::fmod(a, 360.f);
    return r < 0 ? r + 360.f : r;
}
}  // namespace

void RotateWithSlider::start() {
    // A handler already assigned wins over the tag lookup. With neither, _objectInitialized stays
    // false and presses are ignored.
    if (!_sliderHandler) _sliderHandler = TaggedSlider("Rotate Slider");
    if (!_sliderHandler) return;
    _transform = &transform();
    _initialRotation = transform().localEulerAngles();
    _currentRotation = _initialRotation;
    _objectInitialized = true;
}

void RotateWithSlider::onPointerDown(engine::PointerEventData&) {
    SliderHandler* s = _sliderHandler.get();
    if (!_objectInitialized || !s) return;
    s->CurrentSliderValue = _currentSliderValueBasedOnObjectRotation;
    engine::log::info("currentslidervalue " + std::to_string(_currentSliderValueBasedOnObjectRotation));
    s->ShowSlider();
    // Subscribing must follow ShowSlider, which removes earlier listeners and would drop this one
    // too.
    s->onSliderValueChange.addListener(this, &RotateWithSlider::UpdateScale);
}

// Both ends are normalised before the lerp: targets -90 and 90 become 270 and 90, so halfway gives
// 180, not 0.
float RotateWithSlider::GetUpdatedRotationValueFromSliderValue(ScaleAxis axis) const {
    const SliderHandler* s = _sliderHandler.get();
    if (!s) return 0.f;
    const int i = static_cast<int>(axis);
    const float a = Degrees360(_mintargetRotation[i]), b = Degrees360(_maxtargetRotation[i]);
    return a + (b - a) * SliderT(*s);
}

void RotateWithSlider::UpdateScale() {
    SliderHandler* s = _sliderHandler.get();
    engine::Transform* t = _transform.get();
    if (!s || !t) return;
    // Stored on every change, so the next press reopens the slider where this object left it.
    _currentSliderValueBasedOnObjectRotation = s->CurrentSliderValue;
    _currentRotation = {GetUpdatedRotationValueFromSliderValue(ScaleAxis::X),
                        GetUpdatedRotationValueFromSliderValue(ScaleAxis::Y),
                        GetUpdatedRotationValueFromSliderValue(ScaleAxis::Z)};
    engine::tween::rotate(*t, _currentRotation, _rotateDuration, engine::RotateMode::FastBeyond360)
        .setEase(engine::Ease::OutQuad);
}

void ScaleWithSlider::start() {
    if (!_sliderHandler) _sliderHandler = TaggedSlider("Scale Slider");
    if (!_sliderHandler) return;
    _transform = &transform();
    _initialScale = transform().localScale();
    _currentScale = _initialScale;
    // The first press therefore opens the slider at its configured initial value.
    _currentSliderValueBasedOnObjectScale = _sliderHandler->initialSliderValue;
    _objectInitialized = true;
}

void ScaleWithSlider::onPointerDown(engine::PointerEventData&) {
    SliderHandler* s = _sliderHandler.get();
    if (!_objectInitialized || !s) return;
    s->CurrentSliderValue = _currentSliderValueBasedOnObjectScale;
    s->ShowSlider();
    s->onSliderValueChange.addListener(this, &ScaleWithSlider::UpdateScale);
}

// Targets 0.5 and 2 at t = 0.25 give 0.5 + 1.5 * 0.25 = 0.875. As t is unclamped, -0.5 gives
// -0.25, a negative scale.
float ScaleWithSlider::GetUpdatedScaleValueFromSliderValue(ScaleAxis axis) const {
    const SliderHandler* s = _sliderHandler.get();
    if (!s) return 0.f;
    const int i = static_cast<int>(axis);
    return _mintargetScale[i] + (_maxtargetScale[i] - _mintargetScale[i]) * SliderT(*s);
}

void ScaleWithSlider::UpdateScale() {
    SliderHandler* s = _sliderHandler.get();
    engine::Transform* t = _transform.get();
    // Also keeps the getter's 0 for an absent slider from being tweened in as a zero scale.
    if (!s || !t) return;
    _currentSliderValueBasedOnObjectScale = s->CurrentSliderValue;
    _currentScale = {GetUpdatedScaleValueFromSliderValue(ScaleAxis::X),
                     GetUpdatedScaleValueFromSliderValue(ScaleAxis::Y),
                     GetUpdatedScaleValueFromSliderValue(ScaleAxis::Z)};
    engine::tween::scale(*t, _currentScale, _scaleDuration).setEase(engine::Ease::OutQuad);
}

ENGINE_COMPONENT(RotateWithSlider, "RotateWithSlider") {
    t.field("_sliderHandler", &RotateWithSlider::_sliderHandler);
    t.field("_rotateDuration", &RotateWithSlider::_rotateDuration);
    t.field("_maxtargetRotation", &RotateWithSlider::_maxtargetRotation);
    t.field("_mintargetRotation", &RotateWithSlider::_mintargetRotation);
    t.op("UpdateScale", &RotateWithSlider::UpdateScale);
}
ENGINE_COMPONENT(ScaleWithSlider, "ScaleWithSlider") {
    t.field("_sliderHandler", &ScaleWithSlider::_sliderHandler);
    t.field("_useScaleMultiplier", &ScaleWithSlider::_useScaleMultiplier);
    t.field("_scaleDuration", &ScaleWithSlider::_scaleDuration);
    t.field("_scaleMultiplierValue", &ScaleWithSlider::_scaleMultiplierValue);
    t.field("_maxtargetScale", &ScaleWithSlider::_maxtargetScale);
    t.field("_mintargetScale", &ScaleWithSlider::_mintargetScale);
    t.op("UpdateScale", &ScaleWithSlider::UpdateScale);
}
