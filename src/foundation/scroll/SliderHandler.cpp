/*
 * Keeps a slider's value in step with a cached copy and slides its panel between a shown and a
 * hidden position. InitSlider must come first, as it fills the handles and limits the other
 * methods use. ShowSlider detaches the listeners, brings the slider back to the cached value and
 * then moves the panel in; HideSlider moves it out. Two flags record which panel movement is
 * running, so a repeated call does not restart it and an opposite one can replace it.
 */
#include "foundation/scroll/SliderHandler.hpp"

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Slider.hpp"

using engine::Ease;

void SliderHandler::start() {
    if (_initializeSliderAtStart) InitSlider();
}

void SliderHandler::InitSlider() {
    _uiSliderGO = &object();
    if (!_uiSlider) _uiSlider = object().getComponent<engine::Slider>();
    _uiSliderRectTF = dynamic_cast<engine::RectTransform*>(&transform());
    engine::Slider* s = _uiSlider.get();
    if (!s) return;
    MinSliderValue = s->minValue();
    MaxSliderValue = s->maxValue();
    // Half the maximum, not the middle of the range: a 10..20 slider starts at 10.
    initialSliderValue = MaxSliderValue * 0.5f;
    // Set before listen attaches the handler, so this first value does not reach
    // onSliderValueChange through it. The value is read back so that the cache matches what the
    // slider holds.
    s->setValue(initialSliderValue);
    CurrentSliderValue = s->value();
    if (MinSliderValue >= MaxSliderValue) {
        engine::log::error("Minimum Slider Value Cannot Be Equal To or Greater than Max Slider Value");
        return;
    }
    listen();
}

// Repeats the range check because ShowSlider can still get here after InitSlider has rejected the
// limits.
void SliderHandler::listen() {
    if (MinSliderValue >= MaxSliderValue) return;
    if (engine::Slider* s = _uiSlider.get())
        s->onValueChanged.addListener(this, &SliderHandler::OnSliderValueChange);
}

void SliderHandler::OnSliderValueChange(float sliderValue) {
    // The cache is updated before the event, which carries no value, so listeners can read
    // CurrentSliderValue.
    CurrentSliderValue = sliderValue;
    onSliderValueChange.invoke();
}

// Brings the slider to CurrentSliderValue, not the other way round. The handler is attached only
// once the tween completes; as ShowSlider removes it beforehand, the tween's steps do not
// overwrite the cached value they are heading for.
void SliderHandler::UpdateSliderValues() {
    engine::Slider* s = _uiSlider.get();
    if (!s) return;
    valueTween_.kill();
    // Differences up to 0.0005 count as equal: 0.5003 against 0.5 starts no tween and attaches the
    // handler at once.
    if (std::fabs(s->value() - CurrentSliderValue) > 0.0005f) {
        // The callback can run after this component is gone, so it holds a handle and tests it
        // instead of capturing this alone.
        engine::Ref<SliderHandler> self(this);
        valueTween_ = engine::tween::property(*s, &engine::Slider::value, &engine::Slider::setValue,
                                              CurrentSliderValue, 0.5f)
                          .setEase(Ease::OutQuad)
                          .onComplete([self] {
                              if (self) self->listen();
                          });
    } else {
        listen();
    }
}

void SliderHandler::ShowSlider() {
    if (engine::Slider* s = _uiSlider.get()) s->onValueChanged.removeAllListeners();
    // Drops the subscribers of the public event as well, so code that wants value changes has to
    // subscribe again after each ShowSlider call.
    onSliderValueChange.removeAllListeners();
    UpdateSliderValues();
    engine::RectTransform* rt = _uiSliderRectTF.get();
    engine::Object* go = _uiSliderGO.get();
    if (!rt || !go) return;
    // Within 5 units counts as arrived, so a panel at (0, 3) with its target at (0, 0) is already
    // shown.
    if (go->activeSelf() && glm::distance(rt->anchoredPosition(), _sliderEnabledAnchoredPosition) <= 5.f) {
        engine::log::info("Slider Already Displayed");
        return;
    }
    if (_sliderEnableTweenPlaying) return;
    // Stops a running hide first, otherwise two tweens would write the same anchored position.
    if (_sliderDisableTweenPlaying) {
        hideTween_.kill();
        _sliderDisableTweenPlaying = false;
    }
    // Needed for a panel that starts inactive; HideSlider itself leaves the object active and only
    // moves it.
    go->setActive(true);
    _sliderEnableTweenPlaying = true;
    engine::Ref<SliderHandler> self(this);
    showTween_ = engine::tween::property(*rt, &engine::RectTransform::anchoredPosition,
                                         &engine::RectTransform::setAnchoredPosition,
                                         _sliderEnabledAnchoredPosition, _sliderEnableTimeDuration)
                     .setEase(Ease::OutBack)
                     .setDelay(0.1f)
                     .onKill([self] {
                         // The flag is released here rather than on completion, so stopping the
                         // tween early also allows a later show.
                         if (self) self->_sliderEnableTweenPlaying = false;
                     });
}

void SliderHandler::HideSlider() {
    engine::RectTransform* rt = _uiSliderRectTF.get();
    engine::Object* go = _uiSliderGO.get();
    if (!rt || !go) return;
    if (go->activeSelf() && glm::distance(rt->anchoredPosition(), _sliderDisabledAnchoredPosition) > 5.f) {
        if (_sliderDisableTweenPlaying) return;
        // The show tween is stopped and its flag cleared before the hide starts, so the two flags
        // are not both set. The panel leaves from wherever it had got to.
        showTween_.kill();
        _sliderEnableTweenPlaying = false;
        _sliderDisableTweenPlaying = true;
        engine::Ref<SliderHandler> self(this);
        hideTween_ = engine::tween::property(*rt, &engine::RectTransform::anchoredPosition,
                                             &engine::RectTransform::setAnchoredPosition,
                                             _sliderDisabledAnchoredPosition, _sliderDisableTimeDuration)
                         .setEase(Ease::InBack)
                         .setDelay(0.1f)
                         .onKill([self] {
                             if (self) self->_sliderDisableTweenPlaying = false;
                         });
    } else {
        engine::log::info("Slider Already Hidden");
    }
}

// The cached value, the limits and the tween flags are not registered: InitSlider and the tweens
// set them at run time.
ENGINE_COMPONENT(SliderHandler, "SliderHandler") {
    t.field("_initializeSliderAtStart", &SliderHandler::_initializeSliderAtStart);
    t.field("_uiSlider", &SliderHandler::_uiSlider);
    t.field("_sliderEnabledAnchoredPosition", &SliderHandler::_sliderEnabledAnchoredPosition);
    t.field("_sliderEnableTimeDuration", &SliderHandler::_sliderEnableTimeDuration);
    t.field("_sliderDisabledAnchoredPosition", &SliderHandler::_sliderDisabledAnchoredPosition);
    t.field("_sliderDisableTimeDuration", &SliderHandler::_sliderDisableTimeDuration);
    t.field("onSliderValueChange", &SliderHandler::onSliderValueChange);
    t.op("InitSlider", &SliderHandler::InitSlider);
    t.op("ShowSlider", &SliderHandler::ShowSlider);
    t.op("HideSlider", &SliderHandler::HideSlider);
    t.op("UpdateSliderValues", &SliderHandler::UpdateSliderValues);
}
