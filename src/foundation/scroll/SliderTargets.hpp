#pragma once
// Objects that the pop-up slider rotates or scales: a press on one hands the slider to it (showing
// removes the previous object's listener) at the value the object remembers; t is not clamped.
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"
#include "engine/input/EventHandlers.hpp"

class SliderHandler;
namespace engine {
class Transform;
}

class RotateWithSlider : public engine::Component, public engine::IPointerDownHandler {
  public:
    enum class ScaleAxis { X = 0, Y = 1, Z = 2 };
    engine::Ref<SliderHandler> _sliderHandler;
    float _rotateDuration = 0.5f;
    // Euler degrees.
    engine::Vec3 _maxtargetRotation{0, 0, 0}, _mintargetRotation{0, 0, 0};
    engine::Vec3 _currentRotation{0, 0, 0}, _initialRotation{0, 0, 0};
    engine::Ref<engine::Transform> _transform;
    bool _objectInitialized = false;
    float _currentSliderValueBasedOnObjectRotation = 0.f;

    void UpdateScale();
    float GetUpdatedRotationValueFromSliderValue(ScaleAxis axis) const;
    void onPointerDown(engine::PointerEventData& e) override;
    void start() override;
};

class ScaleWithSlider : public engine::Component, public engine::IPointerDownHandler {
  public:
    enum class ScaleAxis { X = 0, Y = 1, Z = 2 };
    engine::Ref<SliderHandler> _sliderHandler;
    bool _useScaleMultiplier = false;
    float _scaleDuration = 0.5f;
    float _scaleMultiplierValue = 1.f;
    engine::Vec3 _maxtargetScale{1, 1, 1}, _mintargetScale{1, 1, 1};
    engine::Vec3 _currentScale{1, 1, 1}, _initialScale{1, 1, 1};
    engine::Ref<engine::Transform> _transform;
    bool _objectInitialized = false;
    float _currentSliderValueBasedOnObjectScale = 0.f;

    void UpdateScale();
    float GetUpdatedScaleValueFromSliderValue(ScaleAxis axis) const;
    void onPointerDown(engine::PointerEventData& e) override;
    void start() override;
};
