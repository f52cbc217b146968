#pragma once
// Touch gestures for objects with colliders: select by tap, tap-select children, drag and pinch-scale
// transformers, and a box constraint applied after them.
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Delegate.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"
#include "engine/input/EventHandlers.hpp"

namespace engine::gestures {

// A tap on the object's collider (press and release within the drag threshold) selects it; a tap on
// empty space, or on something not selectable, deselects everything.
class Selectable : public Component, public IPointerDownHandler, public IPointerClickHandler {
  public:
    Delegate<> selected;
    Delegate<> deselected;

    bool isSelected() const { return selected_; }
    void select();
    void deselect();

    // How many objects may be selected at once (1 by default); selecting one more drops the oldest.
    static int maxSelected();
    static void setMaxSelected(int n);
    static std::vector<Selectable*> current();
    static void deselectAll();

    void onPointerDown(PointerEventData& e) override;
    void onPointerClick(PointerEventData& e) override;
    void onDisable() override;

  private:
    bool selected_ = false;
};

// A child element that raises "tapped" on a tap (press and release within the drag threshold).
class TapSelectable : public Component, public IPointerDownHandler, public IPointerClickHandler {
  public:
    Delegate<> tapped;
    void onPointerDown(PointerEventData& e) override;
    void onPointerClick(PointerEventData& e) override;
};

// While one finger is held on the object's collider, moves its world position by the finger's world delta
// (through the main camera), keeping z.
class DragTransformer : public Component, public IPointerDownHandler, public IPointerUpHandler {
  public:
    bool isDragging() const { return pointer_ != kNone; }
    void onPointerDown(PointerEventData& e) override;
    void onPointerUp(PointerEventData& e) override;
    void update() override;
    void onDisable() override { pointer_ = kNone; }

  private:
    static constexpr int kNone = -1000;
    int pointer_ = kNone;
    Vec2 last_{0, 0};
};

// Two fingers (multitouch on) scale the object by the change of their distance; on the desktop the wheel
// scales by 1 + 0.1 x delta. With a Selectable on the object it acts only while selected.
class PinchScaleTransformer : public Component {
  public:
    float minScale = 0.5f;
    float maxScale = 3.f;
    void update() override;

  private:
    float lastDistance_ = 0.f;
};

// After the transformers, clamps the world position into an axis-aligned box (centre relative to the
// reference transform's position, or to the world origin without one).
class BoxConstraint : public Component {
  public:
    Ref<Transform> reference;
    Vec2 size{10, 10};
    Vec2 center{0, 0};
    void lateUpdate() override;
};

}  // namespace engine::gestures
