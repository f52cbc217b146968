#pragma once
// A drop target: accepts draggables of its tag, re-parents them under storageParent, places them at
// fixed (cyclic) or random local storage positions, optionally scales, rotates and re-layers them, and
// reports hover enter, stay and exit for one hovering draggable at a time (stay/exit by x-y bounds).
#include <string>
#include <vector>

#include "engine/core/CallbackList.hpp"
#include "engine/core/Transform.hpp"
#include "gamekit/kit/Entity.hpp"

class Draggable;

class Container : public Entity {
  public:
    enum class AnimationType { Linear = 0, Jump = 1 };

    bool acceptObjects = true;
    bool setSortingLayer = false;
    std::string sortingLayer;
    engine::Ref<engine::Transform> storageParent;
    engine::CallbackList<engine::Transform*> onHandleInteraction;
    engine::CallbackList<> onHandleTweenCompletion;
    engine::CallbackList<> OnHoverEnterEvent;
    engine::CallbackList<> OnHoverStayEvent;
    engine::CallbackList<> OnHoverExitEvent;
    engine::CallbackList<> OnHoverInteractionEvent;
    bool setPositionOnHandle = true;
    bool useFixedPositions = false;
    std::vector<engine::Vec3> fixedPositions;
    engine::Vec3 minStoragePosition{0, 0, 0};
    engine::Vec3 maxStoragePosition{0, 0, 0};
    bool animate = false;
    AnimationType animationType = AnimationType::Linear;
    float animDuration = 0.5f;
    float jumpHeight = 1.f;
    bool setScaleOnHandle = false;
    float childLocalScale = 0.f;
    float scalingDuration = 0.5f;
    bool setRotationOnHandle = false;
    engine::Vec3 childLocalRotation{0, 0, 0};
    float rotationDuration = 0.5f;

    void OnCreated() override;
    void update() override;

    void SetAcceptObjects(bool on) { acceptObjects = on; }
    // True when the draggable is taken; the caller stops offering it to further containers.
    virtual bool OnHandlingObject(Draggable& draggable);
    bool OnHandlingHoverObject(Draggable& draggable);
    void SetSortingLayer(engine::Component& draggable);
    void ResetComponent();

    int PositionIndex() const { return _positionIndex; }
    bool IsHovered() const { return _hoverCollider.get() != _selfCollider.get(); }

  private:
    void clearHover();
    int _positionIndex = 0;
    engine::Ref<engine::Collider2D> _hoverCollider;
    engine::Ref<engine::Collider2D> _selfCollider;
};
