#pragma once
// The tool behaviours of the 2D games, each an add-on of a Draggable with isHover on: an eraser that rubs
// items away, forceps that carry an item from a pick place to a drop place (and an older forceps that
// measures its anchor between pivots), a timer that fires once the draggable has rested over a place, and
// an overlap tracker.
#include <string>
#include <vector>

#include "engine/core/CallbackList.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/input/EventHandlers.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/scene/TemplateLibrary.hpp"
#include "gamekit/kit/Container.hpp"
#include "gamekit/kit/Draggable.hpp"
#include "gamekit/kit/HoverAction.hpp"
#include "gamekit/kit/SpriteRendererGroup.hpp"

class EraserHoverAction : public HoverAction, public engine::IDragHandler {
  public:
    float AlphaChangePerSecond = 0.2f;
    bool HoldToErase = false;
    engine::AssetRef<engine::TemplateData> ObjectToInstantiate;
    int NumItemsToErase = 0;
    bool AutoResetPosition = false;
    engine::CallbackList<engine::Transform*> OnItemErase;
    engine::CallbackList<> OnAllItemsErased;

    void start() override;
    void fixedUpdate() override;
    void lateUpdate() override;

    void OnPointerDown(Draggable&) override {}
    void OnDrag(Draggable& draggable, Container& container) override;
    void OnPointerUp(Draggable& draggable, Container* container) override;
    void AfterDragStep(Draggable& draggable) override;
    // The eraser's own drag handler: a rub erases once per entry into an item.
    void onDrag(engine::PointerEventData& e) override;

    void Erase(float alphaChange);
    int ItemsErased() const { return _itemsErased; }
    Container* Item() const { return _container.get(); }

  private:
    void checkStroke();
    engine::Ref<Draggable> _draggable;
    engine::Ref<Container> _container;
    engine::Ref<engine::Collider2D> _containerInteractionCollider;
    engine::Ref<engine::Collider2D> _draggableInteractionCollider;
    engine::Ref<SpriteRendererGroup> _spriteRendererGroup;
    bool _erase = true;
    bool _strokeCheckPending = false;
    int _itemsErased = 0;
};

// Shared by both forceps: pick by pickContainerTag, drop by dropContainerTag, return on a refused drop.
class ForcepsBase : public HoverAction {
  public:
    std::string pickContainerTag;
    std::string dropContainerTag;
    engine::Vec3 followOffset{0, 0, 0};
    engine::Vec3 dropOffset{0, 0, 0};
    Draggable::AnchorDirection anchorDirection = Draggable::AnchorDirection::MiddleCenter;

    void OnPointerDown(Draggable& draggable) override;
    void OnDrag(Draggable& draggable, Container& container) override;
    void OnPointerUp(Draggable& draggable, Container* container) override;

    engine::Transform* HoldingObject() const { return _holdingObjectTransform.get(); }

  protected:
    // The held object's local offset under the forceps before followOffset.
    virtual engine::Vec2 anchorOffset(Draggable& forceps, Container& held) const = 0;
    virtual void onPicked(engine::Object&) {}
    virtual void onReleased() {}
    engine::Ref<engine::Transform> _holdingObjectTransform;
    engine::Ref<engine::Transform> _holdingObjectParentTransform;
    engine::Vec3 _holdingObjectInitialPosition{0, 0, 0};
};

class ForcepsHoverAction : public ForcepsBase {
  protected:
    engine::Vec2 anchorOffset(Draggable& forceps, Container& held) const override;
    void onPicked(engine::Object& held) override;
    void onReleased() override;

  private:
    engine::Ref<SpriteRendererGroup> _spriteRendererGroup;
    std::string _prevSortingLayer;
};

class Forceps : public ForcepsBase {
  protected:
    engine::Vec2 anchorOffset(Draggable& forceps, Container& held) const override;
};

class TimerHoverAction : public HoverAction {
  public:
    float TimeInSeconds = 1.f;
    bool AutoResetPosition = false;
    engine::CallbackList<> OnTimerEnd;

    void start() override;
    void update() override;
    void OnPointerDown(Draggable&) override {}
    void OnDrag(Draggable& draggable, Container& container) override;
    void OnPointerUp(Draggable& draggable, Container* container) override;

    float TimeElapsed() const { return _timeElapsed; }
    Container* HoverEntity() const { return _hoverEntity.get(); }

  private:
    void forget();
    engine::Ref<Draggable> _draggable;
    engine::Ref<engine::Collider2D> _selfCollider;
    engine::Ref<engine::Collider2D> _hoverCollider;
    engine::Ref<Container> _hoverEntity;
    float _timeElapsed = 0.f;
};

class TriggerHoverAction : public HoverAction {
  public:
    bool AutoResetPosition = false;
    engine::CallbackList<Entity*> OnOverlapEnterEvent;
    engine::CallbackList<Entity*> OnOverlapStayEvent;
    engine::CallbackList<Entity*> OnOverlapExitEvent;

    void start() override;
    void fixedUpdate() override;
    void OnPointerDown(Draggable&) override {}
    void OnDrag(Draggable& draggable, Container& container) override;
    void OnPointerUp(Draggable& draggable, Container* container) override;

    size_t EntityCount() const { return _entities.size(); }

  private:
    engine::Ref<Draggable> _draggable;
    engine::Ref<engine::Collider2D> _selfCollider;
    std::vector<engine::Ref<Entity>> _entities;
};
