/*
 * Animates a button's scale in two variants: the first follows pointer down and up, the second
 * plays a whole press on each click. Both remember the scale found in start() and compute their
 * targets from it, so repeated presses do not add up. Tweens on the same transform would compete,
 * so a press first kills what runs there, including the endless idle loop, and the idle restarts
 * once the scale is back.
 */
#include "foundation/effects/ButtonScaleAnimation.hpp"

#include "engine/anim/Tweens.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Transform.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/ui/Button.hpp"
#include "gamekit/kit/Tappable.hpp"

using engine::Ease;
using engine::Transform;

namespace {
// Falls back to the component's own transform when a child is wanted but there is none, so the
// result is not null.
Transform* AnimatedTransform(engine::Component& c, bool child) {
    Transform& t = c.transform();
    return child && t.childCount() > 0 ? t.child(0) : &t;
}

// Loops without end until killed through its transform. The target comes from the initial scale: 1
// with factor 0.8 swings to 0.8 and back, 1 s each way.
void Breathe(Transform* t, engine::Vec3 initial, float factor) {
    engine::tween::scale(*t, initial * factor, 1.f)
        .setLoops(-1, engine::LoopType::Yoyo)
        .setEase(Ease::InOutSine);
}
}  // namespace

void ButtonScaleAnimation::start() {
    Transform* t = AnimatedTransform(*this, _shouldAnimateChild);
    _transformToAnimate = t;
    // Has to be read before PlayIdle starts changing the scale, since later targets are multiples
    // of it.
    _initialScale = t->localScale();
    PlayIdle();
    _button = object().getComponentInChildren<engine::Button>(true);
    _tappable = object().getComponentInChildren<Tappable>(true);
    // Both sources lead to the same OnClickEvent, so the component serves either kind of button;
    // if both react to one tap, the event is raised twice.
    if (Tappable* tap = _tappable.get()) tap->onTap.addListener(this, &ButtonScaleAnimation::raiseClick);
    if (engine::Button* b = _button.get()) b->onClick.addListener(this, &ButtonScaleAnimation::raiseClick);
}

void ButtonScaleAnimation::PlayIdle() {
    if (!_playIdle) return;
    if (Transform* t = _transformToAnimate.get()) Breathe(t, _initialScale, _idleScaleDownFactor);
}

void ButtonScaleAnimation::onPointerDown(engine::PointerEventData&) {
    if (Transform* t = _transformToAnimate.get()) {
        // Ends the idle loop or an unfinished release, which would otherwise go on writing the
        // same scale.
        engine::tween::kill(engine::AnyRef(t));
        engine::tween::scale(*t, _initialScale * _scaleDownFactor, 0.1f).setEase(Ease::Linear);
    }
    // Raised even when there is no transform left to animate.
    OnPointerDownEvent.invoke();
}

void ButtonScaleAnimation::onPointerUp(engine::PointerEventData&) {
    if (Transform* t = _transformToAnimate.get()) {
        engine::tween::kill(engine::AnyRef(t));
        engine::Ref<ButtonScaleAnimation> self(this);
        // Returns to the stored scale from wherever the press had got to, and only then resumes
        // the idle. The checked reference covers a component destroyed within that 0.1 s.
        engine::tween::scale(*t, _initialScale, 0.1f).setEase(Ease::Linear).onComplete([self] {
            if (self) self->PlayIdle();
        });
    }
    OnPointerUpEvent.invoke();
}

void ButtonScaleAnimationV2::start() {
    Transform* t = AnimatedTransform(*this, _shouldAnimateChild);
    _transformToAnimate = t;
    _initialScale = t->localScale();
    PlayIdle();
    _button = object().getComponentInChildren<engine::Button>(true);
    if (engine::Button* b = _button.get())
        b->onClick.addListener(this, &ButtonScaleAnimationV2::PlayButtonAnimation);
}

void ButtonScaleAnimationV2::PlayIdle() {
    if (!_playIdle) return;
    if (Transform* t = _transformToAnimate.get()) Breathe(t, _initialScale, _idleScaleDownFactor);
}

// Plays shrink and return in one go, 0.2 s in total, without needing pointer events. When
// _shouldAnimate is off it returns before the kill, so a running idle goes on undisturbed.
void ButtonScaleAnimationV2::PlayButtonAnimation() {
    if (!_shouldAnimate) return;
    Transform* t = _transformToAnimate.get();
    if (!t) return;
    engine::tween::kill(engine::AnyRef(t));
    engine::Ref<ButtonScaleAnimationV2> self(this);
    engine::Sequence& s = engine::tween::sequence();
    // Makes the transform the target of the whole sequence, so the kill above finds it on the next
    // click. A second click in mid-press then aims at 0.9 of the initial scale again, not at 0.9
    // of the shrunken one.
    s.setTarget(engine::AnyRef(t));
    s.append(engine::tween::scale(*t, _initialScale * _scaleDownFactor, 0.1f).setEase(Ease::Linear));
    s.append(engine::tween::scale(*t, _initialScale, 0.1f).setEase(Ease::Linear));
    s.onComplete([self] {
        if (self) self->PlayIdle();
    });
}

ENGINE_COMPONENT(ButtonScaleAnimation, "ButtonScaleAnimation") {
    t.field("_scaleDownFactor", &ButtonScaleAnimation::_scaleDownFactor);
    t.field("OnPointerDownEvent", &ButtonScaleAnimation::OnPointerDownEvent);
    t.field("OnPointerUpEvent", &ButtonScaleAnimation::OnPointerUpEvent);
    t.field("OnClickEvent", &ButtonScaleAnimation::OnClickEvent);
    t.field("_playIdle", &ButtonScaleAnimation::_playIdle);
    t.field("_shouldAnimateChild", &ButtonScaleAnimation::_shouldAnimateChild);
    t.field("_idleScaleDownFactor", &ButtonScaleAnimation::_idleScaleDownFactor);
    t.op("PlayIdle", &ButtonScaleAnimation::PlayIdle);
}
// _initialScale and the references found in start() are left out of both tables, as they are
// worked out at run time.
ENGINE_COMPONENT(ButtonScaleAnimationV2, "ButtonScaleAnimationV2") {
    t.field("_scaleDownFactor", &ButtonScaleAnimationV2::_scaleDownFactor);
    t.field("_shouldAnimateChild", &ButtonScaleAnimationV2::_shouldAnimateChild);
    t.field("_playIdle", &ButtonScaleAnimationV2::_playIdle);
    t.field("_idleScaleDownFactor", &ButtonScaleAnimationV2::_idleScaleDownFactor);
    t.field("_shouldAnimate", &ButtonScaleAnimationV2::_shouldAnimate);
    t.op("PlayIdle", &ButtonScaleAnimationV2::PlayIdle);
    t.op("PlayButtonAnimation", &ButtonScaleAnimationV2::PlayButtonAnimation);
}
