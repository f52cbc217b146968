/*
 * Gives an entity a second, non-trigger collider on a child object, placed on the interaction
 * layer, so that drop and hover tests work apart from the touch collider. OnCreated finds or
 * builds that child and sets up the filter; OverlappingContainers uses both to turn collider hits
 * into the containers that own them. Until OnCreated has run there is no interaction collider, and
 * the overlap list is empty.
 */
#include "gamekit/kit/Entity.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "foundation/Extensions.hpp"
#include "gamekit/kit/Container.hpp"
#include "gamekit/kit/SortingLayers.hpp"

using namespace engine;

namespace {
// A missing layer is a project error: said once per run (or engine reset), not once per entity.
bool& layersChecked() {
    static bool checked = false;
    return checked;
}
// The comma expression makes the registration run during static initialization; a reset clears the
// flag, so a layer still missing is logged again.
[[maybe_unused]] const bool kResetRegistered = (registerStaticReset([] { layersChecked() = false; }), true);

void checkProjectLayers() {
    if (layersChecked()) return;
    layersChecked() = true;
    const ProjectSettings& p = ProjectSettings::get();
    if (p.layerIndex(Entity::InteractionLayerName) < 0)
        log::error(std::string("Interaction kit: the project has no layer \"") +
                   Entity::InteractionLayerName + "\"");
    if (p.sortingLayerIndex(SortingLayers::Selection) < 0)
        log::error(std::string("Interaction kit: the project has no sorting layer \"") +
                   SortingLayers::Selection + "\"");
}
}  // namespace

void Entity::OnCreated() {
    thisTransform = &transform();
    _touchCollider2D = object().getComponent<Collider2D>();

    checkProjectLayers();
    const int layer = ProjectSettings::get().layerIndex(InteractionLayerName);
    // Layer index 3 gives the mask 8; a missing layer gives a mask with no bits.
    _interactionLayer = layer >= 0 ? (1u << layer) : 0u;
    _filter = ContactFilter2D{};
    _filter.setLayerMask(_interactionLayer);
    _filter.useTriggers = false;
    _filter.useDepth = false;

    // A child that already carries the collider is used as it is, and no second one is built.
    if (Collider2D* found = GetInteractionCollider()) {
        _interactionCollider2D = found;
        return;
    }
    Collider2D* touch = _touchCollider2D.get();
    // With no touch collider every cast yields null, so that case ends here too.
    const bool supported = dynamic_cast<BoxCollider2D*>(touch) || dynamic_cast<CircleCollider2D*>(touch) ||
                           dynamic_cast<PolygonCollider2D*>(touch);
    if (!supported) {
        log::error("Entity \"" + object().path() +
                   "\": no box, circle or polygon collider on the object; it takes part in no overlap test");
        return;
    }
    Object* child = Object::create(InteractionColliderName, &transform());
    child->transform().setLocalPosition({0, 0, 0});
    child->transform().setRotation(transform().rotation());
    child->transform().setLocalScale({1, 1, 1});
    if (layer >= 0) child->setLayer(layer);
    Collider2D* copy = nullptr;
    if (dynamic_cast<BoxCollider2D*>(touch))
        copy = child->addComponent<BoxCollider2D>();
    else if (dynamic_cast<CircleCollider2D*>(touch))
        copy = child->addComponent<CircleCollider2D>();
    else
        copy = child->addComponent<PolygonCollider2D>();
    Library::Extensions::Collider2DExtension::CopyFrom(*copy, *touch);
    // Set after the copy, because the touch collider may be a trigger and the filter leaves
    // triggers out.
    copy->setIsTrigger(false);
    _interactionCollider2D = copy;
}

void Entity::SetColliderActive(bool on) {
    if (Collider2D* c = _touchCollider2D.get()) c->setEnabled(on);
    // Switching this one off also makes OverlappingContainers return an empty list.
    if (Collider2D* c = _interactionCollider2D.get()) c->setEnabled(on);
}

void Entity::SelfDestroy() { destroy(&object()); }

Collider2D* Entity::GetInteractionCollider() const {
    for (Collider2D* c : object().getComponentsInChildren<Collider2D>(false))
        if (c->object().name() == InteractionColliderName) return c;
    return nullptr;
}

std::vector<Container*> Entity::OverlappingContainers() const {
    std::vector<Container*> out;
    Collider2D* self = _interactionCollider2D.get();
    if (!self || !self->isActiveAndEnabled()) return out;
    // The hits are child colliders, so the Container is looked for on the parent; interaction
    // colliders of other entities drop out there.
    for (Collider2D* hit : Physics2D::overlapCollider(*self, _filter)) {
        Transform* parent = hit->transform().parent();
        if (!parent) continue;
        if (Container* c = parent->object().getComponent<Container>()) out.push_back(c);
    }
    return out;
}

ENGINE_COMPONENT(Entity, "Entity") {
    t.field("tagToCompare", &Entity::tagToCompare);
    t.op("SetTagToCompare", &Entity::SetTagToCompare);
    t.op("SelfDestroy", &Entity::SelfDestroy);
    t.op("SetColliderActive", &Entity::SetColliderActive);
}
