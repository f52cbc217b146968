/*
 * Holds the values of the slider and the scrollbar and shows them by moving the anchors of their
 * fill and handle rects. Slider input runs from a screen point to a 0 to 1 fraction, then through
 * set(), which clamps, redraws and notifies, in that order. The notifying setters stay silent when
 * the clamped value equals the current one. The scrollbar works directly in 0 to 1 and adds a
 * handle size.
 */
#include "engine/ui/Slider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/ui/CanvasRendering.hpp"
#include "engine/ui/RectTransform.hpp"

namespace engine {

namespace {
// The result indexes a Vec2: 0 is x and 1 is y.
int axisOf(SliderDirection d) {
    return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft ? 0 : 1;
}
bool reversed(SliderDirection d) {
    return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}
// Sets a rect's anchors to cover [0, t] (or [1 - t, 1] reversed) along the axis.
void fillAnchors(RectTransform& r, SliderDirection d, float t) {
    int axis = axisOf(d);
    Vec2 mn = r.anchorMin(), mx = r.anchorMax();
    if (reversed(d)) {
        // A reversed fill grows from the far end: t = 0.25 covers 0.75 to 1.
        mn[axis] = 1 - t;
        mx[axis] = 1;
    } else {
        mn[axis] = 0;
        mx[axis] = t;
    }
    r.setAnchorMin(mn);
    r.setAnchorMax(mx);
}
void handleAnchors(RectTransform& r, SliderDirection d, float t) {
    int axis = axisOf(d);
    Vec2 mn = r.anchorMin(), mx = r.anchorMax();
    float p = reversed(d) ? 1 - t : t;
    // Equal anchors pin the handle to a point on the axis, while the other axis keeps its anchors.
    // Reversed, t = 0.25 puts it at 0.75.
    mn[axis] = mx[axis] = p;
    r.setAnchorMin(mn);
    r.setAnchorMax(mx);
}
}  // namespace

float Slider::clampValue(float v) const {
    // The limits are sorted because min_ may be above max_, and std::clamp needs them in order.
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = std::clamp(v, lo, hi);
    if (whole_) v = std::round(v);
    return v;
}

void Slider::set(float v, bool notify) {
    float c = clampValue(v);
    // The comparison uses the clamped value: at 10 in a range of 0 to 10, setting 15 changes
    // nothing and raises no callback.
    if (c == value_) return;
    value_ = c;
    updateVisuals();
    if (notify) onValueChanged.invoke(value_);
}

void Slider::setValue(float v) { set(v, true); }
void Slider::setValueWithoutNotify(float v) { set(v, false); }
void Slider::setMinValue(float v) {
    min_ = v;
    set(value_, true);
    // Needed even when set() returns early, because the fraction depends on the limits. Value 5 in
    // 0 to 10 sits at 0.5, but raising the minimum to 4 moves it to about 0.17.
    updateVisuals();
}
void Slider::setMaxValue(float v) {
    max_ = v;
    set(value_, true);
    updateVisuals();
}
void Slider::setWholeNumbers(bool on) {
    whole_ = on;
    set(value_, true);
}

float Slider::normalizedValue() const {
    // Avoids dividing by zero on an empty range. A minimum above the maximum still works: from 10
    // to 0, value 7.5 gives 0.25.
    if (min_ == max_) return 0;
    return std::clamp((value_ - min_) / (max_ - min_), 0.f, 1.f);
}
void Slider::setNormalizedValue(float t) { setValue(min_ + (max_ - min_) * std::clamp(t, 0.f, 1.f)); }

void Slider::setValueFromScreenPoint(Vec2 screen, const Camera* cam) {
    if (!isInteractable()) return;
    RectTransform* area = nullptr;
    // The fill's anchors are fractions of its parent, so the pointer is measured against that same
    // rect. Without a usable parent the slider's own rect serves.
    if (RectTransform* f = fillRect.get()) area = dynamic_cast<RectTransform*>(f->parent());
    if (!area) area = dynamic_cast<RectTransform*>(&transform());
    if (!area) return;
    Vec2 local;
    if (!area->screenPointToLocal(screen, cam, local)) return;
    Rect r = area->rect();
    int axis = axisOf(direction);
    float extent = axis == 0 ? r.width : r.height;
    if (extent <= 0) return;
    // Subtracting the rect's origin measures from its low edge. With x = -100, width 200 and a
    // local x of 50, t is 0.75, which a reversed direction turns into 0.25.
    float t = ((axis == 0 ? local.x - r.x : local.y - r.y)) / extent;
    t = std::clamp(t, 0.f, 1.f);
    setNormalizedValue(reversed(direction) ? 1 - t : t);
}

void Slider::onPointerDown(PointerEventData& e) {
    // The base runs first so the press state is set before listeners hear of a new value.
    Selectable::onPointerDown(e);
    if (e.button == InputButton::Left) setValueFromScreenPoint(e.position, ui::eventCameraOf(*this));
}

void Slider::onDrag(PointerEventData& e) {
    if (e.button == InputButton::Left) setValueFromScreenPoint(e.position, ui::eventCameraOf(*this));
}

void Slider::updateVisuals() {
    float t = normalizedValue();
    if (RectTransform* f = fillRect.get()) fillAnchors(*f, direction, t);
    if (RectTransform* h = handleRect.get()) handleAnchors(*h, direction, t);
}

void Slider::onEnable() {
    Selectable::onEnable();
    // Brings the anchors in line with the value even if no setter has run since the rects were
    // assigned.
    updateVisuals();
}

void Scrollbar::setValue(float v) {
    float c = std::clamp(v, 0.f, 1.f);
    // Steps include both ends: 5 steps allow 0, 0.25, 0.5, 0.75 and 1, so 0.6 becomes 0.5. One
    // step or fewer leaves the value continuous and avoids dividing by zero.
    if (numberOfSteps > 1)
        c = std::round(c * static_cast<float>(numberOfSteps - 1)) / static_cast<float>(numberOfSteps - 1);
    if (c == value_) return;
    value_ = c;
    updateVisuals();
    onValueChanged.invoke(value_);
}
// Takes the clamped value as it is, without rounding to steps, and redraws even if it is
// unchanged.
void Scrollbar::setValueWithoutNotify(float v) {
    value_ = std::clamp(v, 0.f, 1.f);
    updateVisuals();
}
void Scrollbar::setSize(float s) {
    size_ = std::clamp(s, 0.f, 1.f);
    updateVisuals();
}
void Scrollbar::updateVisuals() {
    RectTransform* h = handleRect.get();
    if (!h) return;
    int axis = axisOf(direction);
    // The handle covers size_ of the track, so its start can travel only 1 - size_. With value 0.5
    // and size 0.2 it spans 0.4 to 0.6; reversed, value 0 spans 0.8 to 1.
    float start = reversed(direction) ? (1 - value_) * (1 - size_) : value_ * (1 - size_);
    Vec2 mn = h->anchorMin(), mx = h->anchorMax();
    mn[axis] = start;
    mx[axis] = start + size_;
    h->setAnchorMin(mn);
    h->setAnchorMax(mx);
}

[[maybe_unused]] static const bool kSliderEnum = registerEnum<SliderDirection>(
    {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});

ENGINE_COMPONENT(Slider, "Slider") {
    t.base<Selectable>();
    t.field("direction", &Slider::direction);
    t.field("fillRect", &Slider::fillRect);
    t.field("handleRect", &Slider::handleRect);
    t.field("onValueChanged", &Slider::onValueChanged);
    t.property("minValue", &Slider::minValue, &Slider::setMinValue);
    t.property("maxValue", &Slider::maxValue, &Slider::setMaxValue);
    t.property("wholeNumbers", &Slider::wholeNumbers, &Slider::setWholeNumbers);
    // The property writes silently, while the set_value and SetValue operations notify listeners.
    t.property("value", &Slider::value, &Slider::setValueWithoutNotify);
    t.op("set_value", &Slider::setValue);
    t.op("SetValue", &Slider::setValue);
    t.op("SetValueWithoutNotify", &Slider::setValueWithoutNotify);
}

ENGINE_COMPONENT(Scrollbar, "Scrollbar") {
    t.base<Selectable>();
    t.field("direction", &Scrollbar::direction);
    t.field("handleRect", &Scrollbar::handleRect);
    t.field("onValueChanged", &Scrollbar::onValueChanged);
    t.field("numberOfSteps", &Scrollbar::numberOfSteps);
    t.property("value", &Scrollbar::value, &Scrollbar::setValueWithoutNotify);
    t.property("size", &Scrollbar::size, &Scrollbar::setSize);
    t.op("set_value", &Scrollbar::setValue);
}

}  // namespace engine
