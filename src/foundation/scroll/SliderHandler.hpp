#pragma once
// A pop-up slider that slides in (OutBack) and out (InBack) and reports its value; the object
// touched last takes it over (showing removes every earlier listener). States: hidden, showing,
// shown, hiding; a new show cancels a hide and the reverse, and asking for the state already
// reached only logs.
#include "engine/anim/Tween.hpp"
#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"

namespace engine {
class Object;
class RectTransform;
class Slider;
}  // namespace engine

class SliderHandler : public engine::Component {
  public:
    bool _initializeSliderAtStart = false;
    engine::Ref<engine::Slider> _uiSlider;
    engine::Vec2 _sliderEnabledAnchoredPosition{0, 0};
    float _sliderEnableTimeDuration = 0.75f;
    engine::Vec2 _sliderDisabledAnchoredPosition{0, 0};
    float _sliderDisableTimeDuration = 0.75f;
    engine::CallbackList<> onSliderValueChange;
    engine::Ref<engine::Object> _uiSliderGO;
    engine::Ref<engine::RectTransform> _uiSliderRectTF;
    bool _sliderEnableTweenPlaying = false;
    bool _sliderDisableTweenPlaying = false;
    float MinSliderValue = 0.f;
    float MaxSliderValue = 1.f;
    float initialSliderValue = 0.f;
    float CurrentSliderValue = 0.f;

    void InitSlider();
    void ShowSlider();
    void HideSlider();
    void UpdateSliderValues();
    void OnSliderValueChange(float sliderValue);

    void start() override;

  private:
    void listen();
    engine::TweenHandle showTween_, hideTween_, valueTween_;
};
