#pragma once
// A viewport over a larger content rect, moved by drag, wheel, inertia or code. The normalised position
// is 0 at the left / bottom and 1 at the right / top; "value changed" is raised on every position change.
#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Delegate.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"
#include "engine/input/EventHandlers.hpp"

namespace engine {

class Camera;
class RectTransform;
class Scrollbar;

enum class MovementType { Unrestricted, Elastic, Clamped };

struct Bounds2 {
    Vec2 min{0, 0}, max{0, 0};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    friend bool operator==(const Bounds2&, const Bounds2&) = default;
};

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  public:
    // Content defaults to the viewport's first child; viewport to a child named "Viewport", else self.
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1.f;
    Ref<Scrollbar> horizontalScrollbar;
    Ref<Scrollbar> verticalScrollbar;

    CallbackList<Vec2> onValueChanged;
    Delegate<> dragStarted;
    Delegate<> dragEnded;

    Vec2 velocity() const { return velocity_; }
    void setVelocity(Vec2 v) { velocity_ = v; }
    void stopMovement() { velocity_ = {0, 0}; }
    bool isDragging() const { return dragging_; }

    Vec2 normalizedPosition();
    void setNormalizedPosition(Vec2 p);
    float horizontalNormalizedPosition();
    void setHorizontalNormalizedPosition(float v);
    float verticalNormalizedPosition();
    void setVerticalNormalizedPosition(float v);

    // Pointer input (the event system's handlers call these with screen points).
    void pointerDown();  // a press stops inertia
    void beginDrag(Vec2 screen, const Camera* cam);
    void drag(Vec2 screen, const Camera* cam);
    void endDrag();
    void scroll(Vec2 wheelDelta);

    void onInitializePotentialDrag(PointerEventData&) override { pointerDown(); }
    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override;
    void onScroll(PointerEventData& e) override { scroll(e.scrollDelta); }

    // A snapper that bounds the movement itself turns the elastic / clamped bounds off.
    void setBoundsEnforced(bool on) { boundsEnforced_ = on; }

    RectTransform* contentRect();
    RectTransform* viewRect();
    Bounds2 viewBounds();
    Bounds2 contentBounds();
    // The content's anchored position.
    Vec2 contentPosition();
    void setContentPosition(Vec2 p);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

  private:
    void updateBounds();
    Vec2 calculateOffset(Vec2 delta) const;
    void setNormalized(int axis, float v);
    float normalized(int axis);
    void updateScrollbars();
    MovementType effectiveMovement() const {
        return boundsEnforced_ ? movementType : MovementType::Unrestricted;
    }

    Bounds2 view_, content_;
    Bounds2 prevView_, prevContent_;
    Vec2 prevPosition_{0, 0};
    Vec2 velocity_{0, 0};
    Vec2 pointerStart_{0, 0};
    Vec2 contentStart_{0, 0};
    bool dragging_ = false;
    bool scrolling_ = false;
    bool boundsEnforced_ = true;
    bool hasPrev_ = false;
    ListenerHandle hBar_ = 0, vBar_ = 0;
    Ref<Scrollbar> hBarBound_, vBarBound_;
    void bindScrollbars();
    void unbindScrollbars();
};

}  // namespace engine
