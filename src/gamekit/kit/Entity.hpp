#pragma once
// The base of every interactive 2D object. It keeps its own collider (the touch collider, hit by presses)
// and a copy of it on a child "Interaction Collider" in layer "Interaction Layer" that only overlap queries
// see, so those never meet ordinary scene colliders. Drags, drops, hovers and overlaps happen only between
// entities with equal tagToCompare.
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Physics2D.hpp"

class Container;

class Entity : public engine::Component {
  public:
    static constexpr const char* InteractionColliderName = "Interaction Collider";
    static constexpr const char* InteractionLayerName = "Interaction Layer";

    std::string tagToCompare;
    engine::Ref<engine::Transform> thisTransform;

    void awake() override { OnCreated(); }
    virtual void OnCreated();
    virtual void SetColliderActive(bool on);

    void SetTagToCompare(const std::string& tag) { tagToCompare = tag; }
    void SelfDestroy();
    // The first 2D collider on this object or an active descendant whose object is "Interaction Collider".
    engine::Collider2D* GetInteractionCollider() const;
    engine::Collider2D* GetTouchCollider() const { return _touchCollider2D.get(); }
    // The interaction collider this entity uses for its overlap tests (none when it has no touch collider).
    engine::Collider2D* InteractionCollider() const { return _interactionCollider2D.get(); }
    const engine::ContactFilter2D& InteractionContactFilter() const { return _filter; }
    void SetInteractionContactFilter(const engine::ContactFilter2D& f) { _filter = f; }

    // The containers owning the interaction colliders that overlap this one, in the query's order; hits
    // whose parent carries no container are skipped. Empty without an interaction collider.
    std::vector<Container*> OverlappingContainers() const;

  protected:
    engine::Ref<engine::Collider2D> _touchCollider2D;
    engine::Ref<engine::Collider2D> _interactionCollider2D;
    uint32_t _interactionLayer = 0;
    engine::ContactFilter2D _filter;
};
