/*
 * Raises a tap at a quick release or else at the click. Both use up the pending flag set by the
 * press, even while isTappable is false, so one press cannot tap twice.
 */
#include "gamekit/kit/Tappable.hpp"

#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"

using namespace engine;

void Tappable::OnPointerDown(PointerEventData&) {
    _pointerDownTime = Time::time();
    _tapPending = true;
}

void Tappable::OnPointerUp(PointerEventData&) {
    // A longer hold leaves the flag set for the click.
    if (!_tapPending || Time::time() - _pointerDownTime >= QuickTapSeconds) return;
    _tapPending = false;
    if (isTappable) onTap.invoke();
}

void Tappable::OnPointerClick(PointerEventData&) {
    if (!_tapPending) return;
    _tapPending = false;
    if (isTappable) onTap.invoke();
}

ENGINE_COMPONENT(Tappable, "Tappable") {
    t.base<Entity>();
    t.field("onTap", &Tappable::onTap);
    t.field("isTappable", &Tappable::isTappable);
    t.op("SetIsTappable", &Tappable::SetIsTappable);
    t.op("IsTappable", &Tappable::IsTappable);
}
