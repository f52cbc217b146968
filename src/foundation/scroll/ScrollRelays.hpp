#pragma once
// Small relays that screens bind in scene data: scroll start and drop events, re-initialising a
// recycling list when shown, clicks, drags and touches of 2D objects, and the mouse simulation
// from touches restored when an object that turned it off goes away.
#include "engine/core/Component.hpp"
#include "engine/core/Delegate.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Types.hpp"
#include "engine/input/EventHandlers.hpp"

namespace engine {
class Collider2D;
class Object;
class RecyclingList;
}  // namespace engine

class ScrollSnap : public engine::Component {
  public:
    static inline engine::Delegate<> OnScrollDrop;
    static inline engine::Delegate<> OnScrollStart;
    void OnPointerUp() { OnScrollDrop(); }
    void OnScroll() { OnScrollStart(); }
};

class TriggerInfiniteScroll : public engine::Component {
  public:
    engine::Ref<engine::RecyclingList> infiniteScroll;
    void onEnable() override;
};

class ClickHandler : public engine::Component, public engine::IPointerClickHandler {
  public:
    engine::Delegate<engine::Object*> OnClick;
    engine::Ref<engine::Collider2D> _collider2D;

    void EnableClick();
    void DisableClick();
    void onPointerClick(engine::PointerEventData& e) override;
    void awake() override;
};

class DragDropHandler : public engine::Component,
                        public engine::IBeginDragHandler,
                        public engine::IDragHandler,
                        public engine::IEndDragHandler {
  public:
    engine::Delegate<engine::Object*, engine::Vec3> OnStart, OnDragUpdate, OnComplete;
    void onBeginDrag(engine::PointerEventData& e) override;
    void onDrag(engine::PointerEventData& e) override;
    void onEndDrag(engine::PointerEventData& e) override;
};

// A marker.
class TouchHandler : public engine::Component {};

class MouseSimulateReseter : public engine::Component {
  public:
    void onDestroy() override;
};
