/*
 * Turns a press, drag steps and a release into tweened movement, then hands the object to a
 * container or sends it back. The press stores the starting pose and the finger offset, from which
 * each drag step and the release compute their target. On release the overlapped containers are
 * asked in turn; if none accepts, onIncorrectHandledEvent runs the reset through a listener added
 * in OnCreated. A reset turns isDraggable off and back on when it ends, so a press halfway back
 * can't overwrite the stored pose.
 */
#include "gamekit/kit/Draggable.hpp"

#include <algorithm>

#include "engine/anim/Tweens.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "foundation/AudioHandler.hpp"
#include "foundation/Extensions.hpp"
#include "gamekit/kit/Container.hpp"
#include "gamekit/kit/HoverAction.hpp"
#include "gamekit/kit/SortingLayers.hpp"
#include "gamekit/kit/SpriteRendererGroup.hpp"

using namespace engine;
using Plovik::Modules::AudioHandler::AudioHandler;

namespace {
// Prefers the live singleton and otherwise searches the world; the result can still be null, so
// callers test it.
AudioHandler* audioService() {
    return AudioHandler::HasInstance() ? AudioHandler::Instance() : World::get().findFirst<AudioHandler>();
}
AnyRef targetOf(Transform& t) { return AnyRef(&t); }
}  // namespace

// The base call comes first because CalculateBoundingBox reads the touch collider found there. The
// box's extents are copied once, so moving the box later doesn't move the limits.
void Draggable::OnCreated() {
    Entity::OnCreated();
    onIncorrectHandledEvent.addListener(AnyRef(this), [this] { ResetPosition(resetDuration); });
    _hasBounds = static_cast<bool>(boundingBox);
    if (_hasBounds) {
        _boundingBoxBounds.min = boundingBox->boundsMin();
        _boundingBoxBounds.max = boundingBox->boundsMax();
        CalculateBoundingBox();
    }
}

void Draggable::start() {
    _camera = Camera::main();
    // From here on the extents copied in OnCreated are enough, so the box collider itself can be
    // switched off.
    if (_hasBounds && boundingBox) boundingBox->setEnabled(false);
    // The flag is read once, here; changing it later neither adds nor removes the listener. The
    // clip is checked at each event.
    if (playCorrectFeedbackSound)
        onCorrectHandledEvent.addListener(AnyRef(this), [this] {
            if (AudioHandler* a = audioService()) {
                if (correctFeedbackClip)
                    a->PlaySound(correctFeedbackClip.asset);
                else
                    a->PlayRightSound();
            }
        });
    if (playIncorrectFeedbackSound)
        onIncorrectHandledEvent.addListener(AnyRef(this), [this] {
            if (AudioHandler* a = audioService()) {
                if (incorrectFeedbackClip)
                    a->PlaySound(incorrectFeedbackClip.asset);
                else
                    a->PlayWrongSound();
            }
        });
    if (isHover) _hoverAction = object().getComponent<HoverAction>();
    _spriteRendererGroup = object().getComponent<::SpriteRendererGroup>();
    if (!_spriteRendererGroup) {
        auto* g = object().addComponent<::SpriteRendererGroup>();
        g->PopulateSpriteRenderersWithChildren();
        _spriteRendererGroup = g;
    }
}

::SpriteRendererGroup* Draggable::SpriteRendererGroup() const { return _spriteRendererGroup.get(); }

// Shrinks the box by half the collider's size on each side, so that limits for the edges become
// limits for the position. With a box from -5 to 5 and a collider 2 wide, x may run from -4 to 4.
// It starts from the stored box each time, so repeated calls don't shrink it further. The position
// is then clamped at once, without a tween.
void Draggable::CalculateBoundingBox() {
    Vec3 ext{0, 0, 0};
    if (Collider2D* c = _touchCollider2D.get()) ext = c->boundsSize() * 0.5f;
    _bounds = _boundingBoxBounds;
    _bounds.min.x += ext.x;
    _bounds.min.y += ext.y;
    _bounds.max.x -= ext.x;
    _bounds.max.y -= ext.y;
    if ((_bounds.min.x > _bounds.max.x || _bounds.min.y > _bounds.max.y) && !_boundsReported) {
        _boundsReported = true;
        log::warning("Draggable \"" + object().path() +
                     "\": boundingBox is smaller than the collider; the object is pinned");
    }
    Vec3 p = transform().position();
    // Minimum first, then maximum: a box smaller than the collider pins the object at the maximum.
    p.x = std::min(std::max(p.x, _bounds.min.x), _bounds.max.x);
    p.y = std::min(std::max(p.y, _bounds.min.y), _bounds.max.y);
    transform().setPosition(p);
}

// Without a camera the result is chosen so that adding _posDelta gives back the current position,
// and the finger then has no effect.
Vec3 Draggable::fingerWorld(const PointerEventData& e) const {
    Camera* cam = _camera ? _camera.get() : Camera::main();
    if (!cam) return transform().position() - _posDelta;
    return cam->screenToWorldPoint({e.position.x, e.position.y, 0});
}

// A restricted axis keeps its world value from the press, but the limits are applied afterwards
// and have the last word. z also comes from the press, so dragging doesn't change depth.
Vec3 Draggable::targetPosition(const PointerEventData& e) const {
    Vec3 p = fingerWorld(e) + _posDelta;
    if (restrictXAxis) p.x = _pressWorldPos.x;
    if (restrictYAxis) p.y = _pressWorldPos.y;
    if (_hasBounds) {
        p.x = std::min(std::max(p.x, _bounds.min.x), _bounds.max.x);
        p.y = std::min(std::max(p.y, _bounds.min.y), _bounds.max.y);
    }
    p.z = _pressWorldPos.z;
    return p;
}

void Draggable::OnPointerDown(PointerEventData& e) {
    log::debug(format("Draggable \"{0}\": press, isDraggable {1}", object().name(), isDraggable));
    if (!isDraggable) return;
    _isPointerDown = true;
    // The pose is stored before the press tweens start, since they change rotation and scale and a
    // reset must undo that. The position is local to match the localMove that brings it back.
    _initialRotation = transform().eulerAngles().z;
    _initialPos = transform().localPosition();
    _initialScale = transform().localScale();
    if (auto* g = _spriteRendererGroup.get()) {
        _prevSortingLayer = g->SortingLayer();
        if (useSelectionLayer) g->SetSortingLayer(SortingLayers::Selection);
    }
    // This may move the object, so it has to come before _pressWorldPos is read; the drag then
    // starts from the clamped position.
    if (_hasBounds) CalculateBoundingBox();
    _pressWorldPos = transform().position();
    Vec3 finger = fingerWorld(e);
    // The offset keeps the grabbed point under the finger. Pressed at x 2 with the object at x 3,
    // it is 1, so a finger at 4 asks for 5.
    _posDelta = _pressWorldPos - finger;
    onPointerDownCallbacks.invoke();
    if (isHover && _hoverAction) _hoverAction->OnPointerDown(*this);
    if (shouldRotate)
        tween::rotate(transform(), {0, 0, rotationAngle}, rotationDuration).setEase(rotationEase);
    if (shouldScale)
        tween::scale(transform(), Vec3{draggingScale, draggingScale, 1}, scalingDuration)
            .setEase(scalingEase);
}

void Draggable::OnDrag(PointerEventData& e) {
    _lastDragFrame = Time::frameCount();
    if (!isDraggable || !_isPointerDown) return;
    onDragCallbacks.invoke();
    Vec3 target = targetPosition(e);
    log::debug(format("Draggable \"{0}\": drag to ({1}, {2})", object().name(), target.x, target.y));
    // Each step replaces the previous follow move; the press tweens keep running.
    _followMove.kill();
    // With dragDelay 0.6 the move lasts 0.3 s. The handle is kept so that the next step can stop
    // this tween alone.
    _followMove = tween::move(transform(), target, dragDelay * 0.5f).setEase(Ease::OutBack);
    if (!isHover) return;
    // The first container to accept the hover ends the search, so onHoverCallbacks runs at most
    // once per step. AfterDragStep runs with or without a container.
    for (Container* c : OverlappingContainers()) {
        if (!c->OnHandlingHoverObject(*this)) continue;
        if (_hoverAction) _hoverAction->OnDrag(*this, *c);
        onHoverCallbacks.invoke();
        break;
    }
    if (_hoverAction) _hoverAction->AfterDragStep(*this);
}

void Draggable::OnPointerUp(PointerEventData& e) {
    if (!isDraggable || !_isPointerDown) return;
    _isPointerDown = false;
    // Stops the press scale and rotation too, not just the follow move, so they don't work against
    // what a container or a reset starts next.
    tween::kill(targetOf(transform()));
    tween::move(transform(), targetPosition(e), dragDelay * 0.5f).setEase(Ease::Linear);
    Container* accepted = nullptr;
    for (Container* c : OverlappingContainers())
        if (c->OnHandlingObject(*this)) {
            accepted = c;
            break;
        }
    // The callbacks below run before the hover action gets the container, and one of them may
    // destroy it, so the Ref is read again then instead of the raw pointer.
    Ref<Container> keep(accepted);
    onPointerUpCallbacks.invoke();
    if (accepted) {
        onCorrectHandledEvent.invoke();
        if (isHover && _hoverAction) _hoverAction->OnPointerUp(*this, keep.get());
    } else {
        // This starts the reset through the listener from OnCreated, so the hover action is called
        // when the reset is already under way.
        onIncorrectHandledEvent.invoke();
        if (isHover && _hoverAction) _hoverAction->OnPointerUp(*this, nullptr);
    }
}

void Draggable::ResetPosition(float duration) {
    log::debug(format("Draggable \"{0}\": reset over {1} s", object().name(), duration));
    ResetPosition(onIncorrectHandle, duration);
}

void Draggable::ResetPosition(ObjectResetType type, float duration) {
    isDraggable = false;
    Transform& t = transform();
    switch (type) {
        // The way back begins only after the 0.5 s shake. With a duration of 0.5 s and no longer
        // scaling, the object can be pressed again after about 1 s.
        case ObjectResetType::ShakeAndResetPosition: {
            tween::kill(targetOf(t));
            Ref<Draggable> self(this);
            tween::punchRotation(t, {0, 0, 30}, 0.5f, 10, 5.f)
                .setEase(Ease::InOutSine)
                .onComplete([self, duration] {
                    if (self) self->HandleMovementAndScale(duration);
                });
            break;
        }
        case ObjectResetType::ResetPosition:
            tween::kill(targetOf(t));
            HandleMovementAndScale(duration);
            break;
        // The object stays where it was released, and only its layer, scale and rotation are
        // restored. The release move isn't killed here. Dragging comes back after scalingDuration
        // when there is a scale to undo, otherwise at once.
        case ObjectResetType::None: {
            if (_spriteRendererGroup) _spriteRendererGroup->SetSortingLayer(_prevSortingLayer);
            if (shouldScale)
                Library::Extensions::ComponentExtensions::Invoke(
                    this, [this] { isDraggable = true; }, scalingDuration);
            else
                isDraggable = true;
            if (shouldScale) tween::scale(t, _initialScale, scalingDuration).setEase(scalingEase);
            if (shouldRotate)
                tween::rotate(t, {0, 0, _initialRotation}, rotationDuration).setEase(rotationEase);
            break;
        }
    }
}

// The layer is put back only now, so an object on the selection layer stays there while it
// travels.
void Draggable::finishReset() {
    if (_spriteRendererGroup) _spriteRendererGroup->SetSortingLayer(_prevSortingLayer);
    isDraggable = true;
}

void Draggable::HandleMovementAndScale(float moveDuration) {
    Transform& t = transform();
    Ref<Draggable> self(this);
    auto finish = [self] {
        if (self) self->finishReset();
    };
    // Either the move or the scale carries the finish step, so that it runs once, after the longer
    // of the two. With 0.5 s each the scale carries it; with a move of 0.8 s the move does.
    // rotationDuration plays no part in the choice.
    const bool scaleEndsLast = shouldScale && moveDuration <= scalingDuration;
    Tween& move = tween::localMove(t, _initialPos, moveDuration).setEase(Ease::InOutSine);
    if (!scaleEndsLast) move.onComplete(finish);
    if (shouldRotate) tween::rotate(t, {0, 0, _initialRotation}, rotationDuration).setEase(rotationEase);
    if (shouldScale) {
        Tween& s = tween::scale(t, _initialScale, scalingDuration).setEase(scalingEase);
        if (scaleEndsLast) s.onComplete(finish);
    }
}

// Puts the drag settings back to the header's defaults and drops the bounding box, which ends the
// clamping. The callback lists and the stored pose are left alone.
void Draggable::ResetComponent() {
    dragDelay = 0.6f;
    isDraggable = true;
    onIncorrectHandle = ObjectResetType::ShakeAndResetPosition;
    resetDuration = 0.5f;
    isHover = false;
    correctFeedbackClip.reset();
    incorrectFeedbackClip.reset();
    playCorrectFeedbackSound = playIncorrectFeedbackSound = false;
    shouldScale = false;
    draggingScale = 1.f;
    scalingDuration = 0.5f;
    scalingEase = Ease::InOutCubic;
    shouldRotate = false;
    rotationAngle = 1.f;
    rotationDuration = 0.5f;
    rotationEase = Ease::InOutCubic;
    boundingBox = {};
    _hasBounds = false;
    useSelectionLayer = true;
    restrictXAxis = restrictYAxis = false;
}

// The numbers repeat the enum values in the header, so both places must change together.
[[maybe_unused]] static const bool kDraggableEnumsRegistered =
    registerEnum<Draggable::ObjectResetType>(
        {{"None", 0}, {"ResetPosition", 1}, {"ShakeAndResetPosition", 2}}) &&
    registerEnum<Draggable::AnchorDirection>({{"TopLeft", 0},
                                              {"TopCenter", 1},
                                              {"TopRight", 2},
                                              {"MiddleLeft", 3},
                                              {"MiddleCenter", 4},
                                              {"MiddleRight", 5},
                                              {"BottomLeft", 6},
                                              {"BottomCenter", 7},
                                              {"BottomRight", 8}});

ENGINE_COMPONENT(Draggable, "Draggable") {
    t.base<Entity>();
    t.field("dragDelay", &Draggable::dragDelay);
    t.field("isDraggable", &Draggable::isDraggable);
    t.field("onIncorrectHandle", &Draggable::onIncorrectHandle);
    t.field("resetDuration", &Draggable::resetDuration);
    t.field("isHover", &Draggable::isHover);
    t.field("onPointerDownCallbacks", &Draggable::onPointerDownCallbacks);
    t.field("onDragCallbacks", &Draggable::onDragCallbacks);
    t.field("onCorrectHandledEvent", &Draggable::onCorrectHandledEvent);
    t.field("onIncorrectHandledEvent", &Draggable::onIncorrectHandledEvent);
    t.field("onPointerUpCallbacks", &Draggable::onPointerUpCallbacks);
    t.field("onHoverCallbacks", &Draggable::onHoverCallbacks);
    t.field("correctFeedbackClip", &Draggable::correctFeedbackClip);
    t.field("incorrectFeedbackClip", &Draggable::incorrectFeedbackClip);
    t.field("playCorrectFeedbackSound", &Draggable::playCorrectFeedbackSound);
    t.field("playIncorrectFeedbackSound", &Draggable::playIncorrectFeedbackSound);
    t.field("shouldScale", &Draggable::shouldScale);
    t.field("draggingScale", &Draggable::draggingScale);
    t.field("scalingDuration", &Draggable::scalingDuration);
    t.field("scalingEase", &Draggable::scalingEase);
    t.field("shouldRotate", &Draggable::shouldRotate);
    t.field("rotationAngle", &Draggable::rotationAngle);
    t.field("rotationDuration", &Draggable::rotationDuration);
    t.field("rotationEase", &Draggable::rotationEase);
    t.field("boundingBox", &Draggable::boundingBox);
    t.field("useSelectionLayer", &Draggable::useSelectionLayer);
    t.field("restrictXAxis", &Draggable::restrictXAxis);
    t.field("restrictYAxis", &Draggable::restrictYAxis);
    t.op("SetIsDraggable", &Draggable::SetIsDraggable);
    t.op("CalculateBoundingBox", &Draggable::CalculateBoundingBox);
    t.op("ResetComponent", &Draggable::ResetComponent);
    // ResetPosition is overloaded, so a lambda picks the form that takes only a duration.
    t.opFn("ResetPosition", ArgKind::Float,
           [](Draggable& d, const OpArg& a) { d.ResetPosition(static_cast<float>(a.f)); });
}
