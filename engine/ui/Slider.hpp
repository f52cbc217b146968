#pragma once
// A value between min and max (clamped, optionally whole numbers) shown by a fill and a handle;
// "value changed" is raised on every change of the value, whether by dragging or by code.
#include "engine/core/CallbackList.hpp"
#include "engine/ui/Selectable.hpp"

namespace engine {

class Camera;
class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
  public:
    CallbackList<float> onValueChanged;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;

    float minValue() const { return min_; }
    void setMinValue(float v);
    float maxValue() const { return max_; }
    void setMaxValue(float v);
    bool wholeNumbers() const { return whole_; }
    void setWholeNumbers(bool on);
    float value() const { return value_; }
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float normalizedValue() const;
    void setNormalizedValue(float t);

    // Dragging: the value under a screen point along the slider's rect (or its fill area).
    void setValueFromScreenPoint(Vec2 screen, const Camera* cam);

    void onPointerDown(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }

    void onEnable() override;

  private:
    float clampValue(float v) const;
    void set(float v, bool notify);
    void updateVisuals();
    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
};

class Scrollbar : public Selectable {
  public:
    CallbackList<float> onValueChanged;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    int numberOfSteps = 0;

    float value() const { return value_; }
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float size() const { return size_; }
    void setSize(float s);

  private:
    void updateVisuals();
    float value_ = 0, size_ = 0.2f;
};

}  // namespace engine
