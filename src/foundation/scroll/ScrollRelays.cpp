/*
 * Forwards engine events and scene-bound calls to delegates, a collider or a list, keeping almost
 * no state. The drag relay reduces each event to an object and a position before passing it on.
 */
#include "foundation/scroll/ScrollRelays.hpp"

#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/ui/RecyclingList.hpp"

void TriggerInfiniteScroll::onEnable() {
    if (engine::RecyclingList* l = infiniteScroll.get()) l->refresh();
}

// Found once on the same object. Without a collider, enabling and disabling clicks do nothing.
void ClickHandler::awake() { _collider2D = object().getComponent<engine::Collider2D>(); }
void ClickHandler::EnableClick() {
    if (engine::Collider2D* c = _collider2D.get()) c->setEnabled(true);
}
void ClickHandler::DisableClick() {
    if (engine::Collider2D* c = _collider2D.get()) c->setEnabled(false);
}
void ClickHandler::onPointerClick(engine::PointerEventData&) { OnClick(&object()); }

namespace {
// Passes the pointer position on as it comes with z 0; there is no conversion to world space, so
// listeners must do that themselves.
engine::Vec3 At(const engine::PointerEventData& e) { return {e.position.x, e.position.y, 0.f}; }
// Prefers the dragged object and falls back to the pressed one. The result can still be null,
// which listeners have to expect.
engine::Object* Selected(const engine::PointerEventData& e) {
    engine::Object* o = e.dragObject();
    return o ? o : e.pressObject();
}
}  // namespace

void DragDropHandler::onBeginDrag(engine::PointerEventData& e) { OnStart(Selected(e), At(e)); }
void DragDropHandler::onDrag(engine::PointerEventData& e) { OnDragUpdate(Selected(e), At(e)); }
void DragDropHandler::onEndDrag(engine::PointerEventData& e) { OnComplete(Selected(e), At(e)); }

// Sets the simulation to on whatever it was before, rather than restoring a remembered value.
void MouseSimulateReseter::onDestroy() { engine::Input::setSimulateMouseWithTouches(true); }

ENGINE_COMPONENT(ScrollSnap, "ScrollSnap") {
    t.op("OnPointerUp", &ScrollSnap::OnPointerUp);
    t.op("OnScroll", &ScrollSnap::OnScroll);
}
ENGINE_COMPONENT(TriggerInfiniteScroll, "TriggerInfiniteScroll") {
    t.field("infiniteScroll", &TriggerInfiniteScroll::infiniteScroll);
}
ENGINE_COMPONENT(ClickHandler, "ClickHandler") {
    t.op("EnableClick", &ClickHandler::EnableClick);
    t.op("DisableClick", &ClickHandler::DisableClick);
}
ENGINE_COMPONENT(DragDropHandler, "DragDropHandler") {}
ENGINE_COMPONENT(TouchHandler, "TouchHandler") {}
ENGINE_COMPONENT(MouseSimulateReseter, "MouseSimulateReseter") {}
