/*
 * Accepts draggables whose tag matches, tracks one that hovers over it, and stores those dropped
 * on it. OnHandlingHoverObject opens a hover, and update keeps it alive or closes it by testing
 * the overlap of two colliders. OnHandlingObject closes any open hover, then parents, places,
 * scales, rotates and sorts the piece as the settings ask. Animated placement finishes later
 * through tween callbacks, so onHandleInteraction is raised at the drop and
 * onHandleTweenCompletion only when the movement has ended.
 */
#include "gamekit/kit/Container.hpp"

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "foundation/Extensions.hpp"
#include "gamekit/kit/Draggable.hpp"
#include "gamekit/kit/SpriteRendererGroup.hpp"

using namespace engine;

void Container::OnCreated() {
    Entity::OnCreated();
    // Both start as the container's own collider, the state clearHover returns to when nothing
    // hovers.
    _selfCollider = _interactionCollider2D;
    _hoverCollider = _interactionCollider2D;
}

void Container::clearHover() { _hoverCollider = _selfCollider; }

bool Container::OnHandlingHoverObject(Draggable& draggable) {
    if (!acceptObjects || draggable.tagToCompare != tagToCompare) return false;
    // While one piece hovers, another matching piece is accepted without replacing it and without
    // a second enter event.
    if (IsHovered()) return true;
    _hoverCollider = draggable.InteractionCollider();
    OnHoverEnterEvent.invoke();
    return true;
}

void Container::update() {
    if (!IsHovered()) return;
    Collider2D* hover = _hoverCollider.get();
    Collider2D* self = _selfCollider.get();
    // A destroyed hovering collider has left.
    if (hover && self && Library::Extensions::Collider2DExtension::IsOverlapping(*hover, *self)) {
        OnHoverStayEvent.invoke();
        return;
    }
    // Reached when the pieces no longer overlap or either collider is gone. The exit event is
    // raised before the state is cleared.
    OnHoverExitEvent.invoke();
    clearHover();
}

void Container::SetSortingLayer(Component& draggable) {
    if (!setSortingLayer) return;
    SpriteRendererGroup* g = nullptr;
    // A Draggable's own group is preferred; other components, or a Draggable without one, fall
    // back to a group on their object.
    if (auto* d = dynamic_cast<Draggable*>(&draggable)) g = d->SpriteRendererGroup();
    if (!g) g = draggable.object().getComponent<SpriteRendererGroup>();
    if (g) g->SetSortingLayer(sortingLayer);
}

bool Container::OnHandlingObject(Draggable& draggable) {
    // Same conditions as for hovering. On false the piece has not been changed and no event was
    // raised.
    if (!acceptObjects || draggable.tagToCompare != tagToCompare) return false;
    // A drop ends the hover here, so the exit event comes before the interaction event and update
    // does not raise it again.
    if (IsHovered()) {
        OnHoverExitEvent.invoke();
        clearHover();
    }
    Transform& dt = draggable.transform();
    if (Transform* parent = storageParent.get()) {
        dt.setParent(parent, true);
        if (setPositionOnHandle) {
            // Stops movement still running on the piece, which would otherwise pull it away from
            // its new place.
            tween::kill(AnyRef(&dt));
            // Fixed positions are used in turn and wrap around: with 3 of them, index 4 gives slot
            // 1. Otherwise a random point between the two limits is taken.
            Vec3 pos;
            if (useFixedPositions && !fixedPositions.empty())
                pos = fixedPositions[static_cast<size_t>(_positionIndex) % fixedPositions.size()];
            else
                pos =
                    Library::Extensions::Vector3Extension::Random({}, minStoragePosition, maxStoragePosition);
            // Counts random placements too, so switching to fixed positions later does not
            // necessarily begin at the first slot.
            ++_positionIndex;
            // The callbacks below may run after either object is destroyed, so they hold
            // references and test them.
            Ref<Container> self(this);
            Ref<Draggable> piece(&draggable);
            if (!animate) {
                dt.setLocalPosition(pos);
            } else if (animationType == AnimationType::Linear) {
                Sequence& s = tween::sequence(true);
                // Tied to the piece's transform so that the kill above can end this sequence if
                // the piece is dropped again.
                s.setTarget(AnyRef(&dt));
                s.append(tween::localMove(dt, pos, animDuration));
                // The linear move changes the sorting layer on arrival, whereas the jump changes
                // it when it starts.
                s.appendCallback([self, piece] {
                    if (!self) return;
                    if (piece) self->SetSortingLayer(*piece);
                    self->onHandleTweenCompletion.invoke();
                });
                s.play();
            } else if (animationType == AnimationType::Jump) {
                Sequence& s = tween::sequence(true);
                s.setTarget(AnyRef(&dt));
                // The jump waits for half its duration first, 0.25 seconds at a duration of 0.5.
                s.setDelay(animDuration * 0.5f);
                s.onStart([self, piece] {
                    if (self && piece) self->SetSortingLayer(*piece);
                });
                s.join(tween::localJump(dt, pos, jumpHeight, 1, animDuration));
                // A move of zero length puts the piece exactly on its target before completion is
                // reported.
                s.append(tween::localMove(dt, pos, 0.f));
                s.appendCallback([self] {
                    if (self) self->onHandleTweenCompletion.invoke();
                });
                s.play();
            }
        }
    }
    // Scale and rotation do not depend on storageParent, and the completion event does not wait
    // for them.
    if (setScaleOnHandle) tween::scale(dt, childLocalScale, scalingDuration);
    if (setRotationOnHandle) tween::localRotate(dt, childLocalRotation, rotationDuration);
    // Without animation no callback will set the layer, so it is done here.
    if (setSortingLayer && !animate) SetSortingLayer(draggable);
    log::info("Entity " + draggable.object().name() + " interacted with " + object().name());
    onHandleInteraction.invoke(&dt);
    return true;
}

// Restores the handling settings only. Event lists, the hover state and the position counter are
// kept, so fixed positions set afterwards continue from the old count.
void Container::ResetComponent() {
    acceptObjects = true;
    setSortingLayer = false;
    sortingLayer.clear();
    storageParent = {};
    setPositionOnHandle = true;
    useFixedPositions = false;
    fixedPositions.clear();
    minStoragePosition = maxStoragePosition = Vec3{0, 0, 0};
    animate = false;
    animationType = AnimationType::Linear;
    animDuration = 0.5f;
    jumpHeight = 1.f;
    setScaleOnHandle = false;
    childLocalScale = 0.f;
    scalingDuration = 0.5f;
    setRotationOnHandle = false;
    childLocalRotation = Vec3{0, 0, 0};
    rotationDuration = 0.5f;
}

// The constant exists only so that its initialiser registers the enum names during static
// initialisation.
[[maybe_unused]] static const bool kContainerEnumsRegistered =
    registerEnum<Container::AnimationType>({{"Linear", 0}, {"Jump", 1}});

ENGINE_COMPONENT(Container, "Container") {
    t.base<Entity>();
    t.field("acceptObjects", &Container::acceptObjects);
    t.field("setSortingLayer", &Container::setSortingLayer);
    t.field("sortingLayer", &Container::sortingLayer);
    t.field("storageParent", &Container::storageParent);
    t.field("onHandleInteraction", &Container::onHandleInteraction);
    t.field("onHandleTweenCompletion", &Container::onHandleTweenCompletion);
    t.field("OnHoverEnterEvent", &Container::OnHoverEnterEvent);
    t.field("OnHoverStayEvent", &Container::OnHoverStayEvent);
    t.field("OnHoverExitEvent", &Container::OnHoverExitEvent);
    t.field("OnHoverInteractionEvent", &Container::OnHoverInteractionEvent);
    t.field("setPositionOnHandle", &Container::setPositionOnHandle);
    t.field("useFixedPositions", &Container::useFixedPositions);
    t.field("fixedPositions", &Container::fixedPositions);
    t.field("minStoragePosition", &Container::minStoragePosition);
    t.field("maxStoragePosition", &Container::maxStoragePosition);
    t.field("animate", &Container::animate);
    t.field("animationType", &Container::animationType);
    t.field("animDuration", &Container::animDuration);
    t.field("jumpHeight", &Container::jumpHeight);
    t.field("setScaleOnHandle", &Container::setScaleOnHandle);
    t.field("childLocalScale", &Container::childLocalScale);
    t.field("scalingDuration", &Container::scalingDuration);
    t.field("setRotationOnHandle", &Container::setRotationOnHandle);
    t.field("childLocalRotation", &Container::childLocalRotation);
    t.field("rotationDuration", &Container::rotationDuration);
    t.op("SetAcceptObjects", &Container::SetAcceptObjects);
    t.op("ResetComponent", &Container::ResetComponent);
}
