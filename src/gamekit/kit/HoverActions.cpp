/*
 * Implements the tools a Draggable drives through its press, hover and release calls: rubbing an
 * item away, carrying it to a drop place, timing a rest over it and tracking overlaps. The hover
 * call picks the target; the eraser, the timer and the tracker then keep testing its interaction
 * collider against the draggable's own. They read the draggable's collider once, in start(), so it
 * must exist by then. Targets are held as Refs and tested again in delayed callbacks and after
 * events, since a listener may destroy them.
 */
#include "gamekit/kit/HoverActions.hpp"

#include <cmath>

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/scene/Instantiate.hpp"
#include "foundation/Extensions.hpp"
#include "gamekit/kit/SortingLayers.hpp"

using namespace engine;
using Library::Extensions::Collider2DExtension;

namespace {
bool overlapping(Collider2D* a, Collider2D* b) {
    return a && b && Collider2DExtension::IsOverlapping(*a, *b);
}

// Only a group added here collects the child renderers; one already on the object is used with
// whatever it holds.
SpriteRendererGroup* groupOf(Object& o) {
    if (auto* g = o.getComponent<SpriteRendererGroup>()) return g;
    auto* g = o.addComponent<SpriteRendererGroup>();
    g->PopulateSpriteRenderersWithChildren();
    return g;
}
}  // namespace

// --- Eraser ---

void EraserHoverAction::start() {
    _draggable = object().getComponent<Draggable>();
    if (_draggable) _draggableInteractionCollider = _draggable->InteractionCollider();
    _containerInteractionCollider = _draggableInteractionCollider;
}

// With HoldToErase this only picks the target and fixedUpdate erases. Otherwise an armed stroke
// (_erase) takes the whole AlphaChangePerSecond at once, unscaled by time: at 0.25, an item at
// alpha 1 is gone after four entries. checkStroke disarms while the colliders overlap, so neither
// this item nor a neighbour is rubbed until the eraser has left.
void EraserHoverAction::OnDrag(Draggable&, Container& container) {
    if (!HoldToErase && !_erase) return;
    if (&container != _container.get()) {
        _container = &container;
        _containerInteractionCollider = container.InteractionCollider();
        _spriteRendererGroup = groupOf(container.object());
    }
    if (!HoldToErase && _erase) Erase(AlphaChangePerSecond);
}

void EraserHoverAction::onDrag(PointerEventData&) {
    // The stroke check must follow the draggable's hover handling of this step: when the draggable has
    // not handled it yet (it comes later on the object), it runs from AfterDragStep.
    if (_draggable && _draggable->LastDragFrame() == Time::frameCount())
        checkStroke();
    else
        _strokeCheckPending = true;
}

void EraserHoverAction::AfterDragStep(Draggable&) {
    if (!_strokeCheckPending) return;
    _strokeCheckPending = false;
    checkStroke();
}

void EraserHoverAction::lateUpdate() {
    // A drag step the draggable ignored (during a reset) still ends its check.
    if (_strokeCheckPending) AfterDragStep(*_draggable);
}

// Arms the next stroke once the eraser is off the item; a destroyed collider on either side also
// arms it.
void EraserHoverAction::checkStroke() {
    if (!_container) return;
    _erase = !overlapping(_draggableInteractionCollider.get(), _containerInteractionCollider.get());
}

// The rate is scaled by the fixed step: 0.25 takes an item from alpha 1 to 0 in about four seconds
// of contact.
void EraserHoverAction::fixedUpdate() {
    if (!HoldToErase || !_container) return;
    Collider2D* item = _containerInteractionCollider.get();
    // Erase disables a finished item's collider, and this test then keeps it from being finished
    // again at the next step.
    if (!item || !item->isActiveAndEnabled()) return;
    if (overlapping(_draggableInteractionCollider.get(), item))
        Erase(AlphaChangePerSecond * Time::fixedDeltaTime());
}

// Once alpha reaches 0 or less the item is finished: replacement, collider off, then events. A
// replacement that cannot be built is logged, and the item still counts as erased.
void EraserHoverAction::Erase(float alphaChange) {
    SpriteRendererGroup* g = _spriteRendererGroup.get();
    Container* item = _container.get();
    if (!g || !item) return;
    const float alpha = g->Alpha() - alphaChange;  // single precision, as the renderers keep it
    g->SetAlpha(alpha);
    if (alpha > 0.f) return;
    if (!ObjectToInstantiate.reference.empty()) {
        if (!instantiate(ObjectToInstantiate.reference, &item->transform()))
            log::error(format("EraserHoverAction on \"{0}\": ObjectToInstantiate \"{1}\" could not be built",
                              object().path(), ObjectToInstantiate.reference));
    }
    if (Collider2D* c = _containerInteractionCollider.get()) c->setEnabled(false);
    // A listener of the hover event may destroy the item, so its transform is passed on only if
    // the Ref still holds; the count rises either way.
    Ref<Container> keep(item);
    item->OnHoverEnterEvent.invoke();
    if (keep) OnItemErase.invoke(&keep->transform());
    ++_itemsErased;
}

// The check runs half a second later, as long as the reset takes, and reads the count at that
// moment. The count is not lowered, so once NumItemsToErase is reached each later release raises
// OnAllItemsErased again; with the default 0 every release does.
void EraserHoverAction::OnPointerUp(Draggable& draggable, Container*) {
    if (AutoResetPosition) draggable.ResetPosition(Draggable::ObjectResetType::ResetPosition, 0.5f);
    Ref<EraserHoverAction> self(this);
    invoke(
        [self] {
            if (self && self->_itemsErased >= self->NumItemsToErase) self->OnAllItemsErased.invoke();
        },
        0.5f);
}

// --- Forceps ---

void ForcepsBase::OnPointerDown(Draggable& draggable) { draggable.tagToCompare = pickContainerTag; }

// Takes the first pick place hovered, then switches the tag so that later steps match drop places.
// Parent and position are recorded before the reparenting overwrites them, because a refused drop
// returns the item there.
void ForcepsBase::OnDrag(Draggable& draggable, Container& container) {
    if (_holdingObjectTransform) return;
    draggable.tagToCompare = dropContainerTag;
    Transform& held = container.transform();
    _holdingObjectTransform = &held;
    _holdingObjectParentTransform = held.parent();
    _holdingObjectInitialPosition = held.position();
    held.setParent(&draggable.transform(), true);
    Vec2 a = anchorOffset(draggable, container);
    held.setLocalPosition({a.x + followOffset.x, a.y + followOffset.y, followOffset.z});
    onPicked(container.object());
}

// The held item gets its new parent before the forceps are sent back, so it does not ride along.
// _holdingObjectTransform stays set until the tween ends, which keeps OnDrag from picking anything
// while the item still moves.
void ForcepsBase::OnPointerUp(Draggable& draggable, Container* container) {
    onReleased();
    Transform* held = _holdingObjectTransform.get();
    if (!held) return;
    Ref<ForcepsBase> self(this);
    Ref<Draggable> forceps(&draggable);
    if (container) {
        // A drop place that stores what it takes has just stored the forceps themselves.
        if (container->storageParent)
            log::error(
                format("ForcepsHoverAction on \"{0}\": drop place \"{1}\" has a storageParent and stored the "
                       "forceps; drop places must store nothing",
                       object().path(), container->object().path()));
        held->setParent(&container->transform(), true);
        tween::localMove(*held, dropOffset, 0.5f).setEase(Ease::InOutSine).onComplete([self, forceps] {
            if (!self) return;
            self->_holdingObjectTransform = {};
            if (forceps) forceps->tagToCompare = self->pickContainerTag;
        });
        draggable.ResetPosition(Draggable::ObjectResetType::ResetPosition, 0.5f);
        return;
    }
    draggable.tagToCompare = pickContainerTag;
    held->setParent(_holdingObjectParentTransform.get(), true);
    tween::move(*held, _holdingObjectInitialPosition, 0.5f).setEase(Ease::InOutSine).onComplete([self] {
        if (self) self->_holdingObjectTransform = {};
    });
}

namespace {
// -1, 0 or 1 for the x and y of an anchor direction (left/bottom negative).
void anchorSigns(Draggable::AnchorDirection d, int& sx, int& sy) {
    // Relies on the nine directions running row by row from the top left: index 0 gives (-1, 1), 4
    // gives (0, 0) and 5 gives (1, 0).
    const int i = static_cast<int>(d);
    sx = i % 3 - 1;
    sy = 1 - i / 3;
}
}  // namespace

// Measures both boxes from their pivots, so the edges meet even with off-centre pivots. For a
// right anchor, a forceps edge at 2 and a held left edge at -1 give x = 3, which puts that left
// edge at 2. A middle axis aligns the pivots.
Vec2 ForcepsHoverAction::anchorOffset(Draggable& forceps, Container& held) const {
    Collider2D* f = forceps.GetTouchCollider();
    Collider2D* h = held.GetTouchCollider();
    if (!f || !h) return {0, 0};
    const Vec3 fp = forceps.transform().position(), hp = held.transform().position();
    const Vec3 fmin = f->boundsMin() - fp, fmax = f->boundsMax() - fp;
    const Vec3 hmin = h->boundsMin() - hp, hmax = h->boundsMax() - hp;
    int sx = 0, sy = 0;
    anchorSigns(anchorDirection, sx, sy);
    const float x = sx < 0 ? fmin.x - hmax.x : sx > 0 ? fmax.x - hmin.x : 0.f;
    const float y = sy > 0 ? fmax.y - hmin.y : sy < 0 ? fmin.y - hmax.y : 0.f;
    return {x, y};
}

void ForcepsHoverAction::onPicked(Object& held) {
    _spriteRendererGroup = groupOf(held);
    _prevSortingLayer = _spriteRendererGroup->SortingLayer();
    _spriteRendererGroup->SetSortingLayer(SortingLayers::Selection);
}

void ForcepsHoverAction::onReleased() {
    if (_spriteRendererGroup) _spriteRendererGroup->SetSortingLayer(_prevSortingLayer);
}

// Uses half of the summed box sizes as the distance between pivots: widths 4 and 2 give 3. The
// edges meet when both pivots sit at their box centres.
Vec2 Forceps::anchorOffset(Draggable& forceps, Container& held) const {
    Collider2D* f = forceps.GetTouchCollider();
    Collider2D* h = held.GetTouchCollider();
    if (!f || !h) return {0, 0};
    const Vec3 ext = (f->boundsSize() + h->boundsSize()) * 0.5f;
    int sx = 0, sy = 0;
    anchorSigns(anchorDirection, sx, sy);
    return {static_cast<float>(sx) * ext.x, static_cast<float>(sy) * ext.y};
}

// --- Timer ---

void TimerHoverAction::start() {
    _draggable = object().getComponent<Draggable>();
    if (_draggable) _selfCollider = _draggable->InteractionCollider();
    _hoverCollider = _selfCollider;
}

// The draggable's own collider stands for "no target", so the next drag step over the same place
// counts as a new hover and restarts the time from 0.
void TimerHoverAction::forget() {
    _hoverEntity = {};
    _hoverCollider = _selfCollider;
}

void TimerHoverAction::OnDrag(Draggable&, Container& container) {
    if (container.InteractionCollider() == _hoverCollider.get()) return;
    _timeElapsed = 0.f;
    _hoverEntity = &container;
    _hoverCollider = container.InteractionCollider();
}

// Time is counted here so that it also runs between drag steps. Contact must be unbroken: with
// TimeInSeconds 1, 0.6 s over the place, a gap and another 0.6 s fire nothing.
void TimerHoverAction::update() {
    if (!_hoverEntity) return;
    if (!overlapping(_selfCollider.get(), _hoverCollider.get())) {
        _timeElapsed = 0.f;
        return;
    }
    _timeElapsed += Time::deltaTime();
    if (_timeElapsed < TimeInSeconds) return;
    Ref<Container> hovered = _hoverEntity;
    // Cleared before the events, so listeners find the timer without a target; the local Ref still
    // tells whether the place survived OnTimerEnd.
    forget();
    OnTimerEnd.invoke();
    if (hovered) hovered->OnHoverInteractionEvent.invoke();
}

void TimerHoverAction::OnPointerUp(Draggable& draggable, Container*) {
    if (AutoResetPosition) draggable.ResetPosition(Draggable::ObjectResetType::ResetPosition, 0.5f);
}

// --- Overlap tracker ---

void TriggerHoverAction::start() {
    _draggable = object().getComponent<Draggable>();
    if (_draggable) _selfCollider = _draggable->InteractionCollider();
}

void TriggerHoverAction::OnDrag(Draggable&, Container& container) {
    for (auto& e : _entities)
        if (e.get() == &container) return;
    _entities.emplace_back(&container);
    OnOverlapEnterEvent.invoke(&container);
}

// Erasing shifts the next entry into slot i, so i advances only after a stay. An entity destroyed
// meanwhile leaves the list without an exit event.
void TriggerHoverAction::fixedUpdate() {
    for (size_t i = 0; i < _entities.size();) {
        Ref<Entity> e = _entities[i];
        if (!e) {
            _entities.erase(_entities.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (overlapping(e->InteractionCollider(), _selfCollider.get())) {
            OnOverlapStayEvent.invoke(e.get());
            ++i;
            continue;
        }
        // Removed before the event, so EntityCount() read in a listener no longer includes it.
        _entities.erase(_entities.begin() + static_cast<std::ptrdiff_t>(i));
        OnOverlapExitEvent.invoke(e.get());
    }
}

void TriggerHoverAction::OnPointerUp(Draggable& draggable, Container*) {
    if (AutoResetPosition) draggable.ResetPosition(Draggable::ObjectResetType::ResetPosition, 0.5f);
}

// --- Registration ---

ENGINE_COMPONENT(EraserHoverAction, "EraserHoverAction") {
    t.field("AlphaChangePerSecond", &EraserHoverAction::AlphaChangePerSecond);
    t.field("HoldToErase", &EraserHoverAction::HoldToErase);
    t.field("ObjectToInstantiate", &EraserHoverAction::ObjectToInstantiate);
    t.field("NumItemsToErase", &EraserHoverAction::NumItemsToErase);
    t.field("AutoResetPosition", &EraserHoverAction::AutoResetPosition);
    t.field("OnItemErase", &EraserHoverAction::OnItemErase);
    t.field("OnAllItemsErased", &EraserHoverAction::OnAllItemsErased);
}

ENGINE_COMPONENT(ForcepsBase, "ForcepsBase") {
    t.field("pickContainerTag", &ForcepsBase::pickContainerTag);
    t.field("dropContainerTag", &ForcepsBase::dropContainerTag);
    t.field("followOffset", &ForcepsBase::followOffset);
    t.field("dropOffset", &ForcepsBase::dropOffset);
    t.field("anchorDirection", &ForcepsBase::anchorDirection);
}

// Both forceps take their fields from the ForcepsBase list and add none, so a new shared field is
// registered once, above.
ENGINE_COMPONENT(ForcepsHoverAction, "ForcepsHoverAction") { t.base<ForcepsBase>(); }
ENGINE_COMPONENT(Forceps, "Forceps") { t.base<ForcepsBase>(); }

ENGINE_COMPONENT(TimerHoverAction, "TimerHoverAction") {
    t.field("TimeInSeconds", &TimerHoverAction::TimeInSeconds);
    t.field("AutoResetPosition", &TimerHoverAction::AutoResetPosition);
    t.field("OnTimerEnd", &TimerHoverAction::OnTimerEnd);
}

ENGINE_COMPONENT(TriggerHoverAction, "TriggerHoverAction") {
    t.field("AutoResetPosition", &TriggerHoverAction::AutoResetPosition);
    t.field("OnOverlapEnterEvent", &TriggerHoverAction::OnOverlapEnterEvent);
    t.field("OnOverlapStayEvent", &TriggerHoverAction::OnOverlapStayEvent);
    t.field("OnOverlapExitEvent", &TriggerHoverAction::OnOverlapExitEvent);
}
