/*
 * Turns pointer events and sampled touches into selection, taps, dragging and scaling. Selection
 * lives in one shared list that the static and instance methods of Selectable edit together, while
 * a system in the input phase clears it after a tap on nothing selectable. Dragging and pinching
 * instead poll the input state in update, keeping the last position or distance so that each frame
 * applies just the change. The box clamp runs in lateUpdate, so it corrects the position those
 * updates have left.
 */
#include "engine/input/Gestures.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"

namespace engine::gestures {

namespace {
struct SelectionState {
    int max = 1;
    std::vector<Ref<Selectable>> list;  // oldest first
};
SelectionState& sel() {
    static SelectionState s;
    return s;
}
// Compares squared lengths, so no square root is needed, and a move of exactly the threshold still
// counts as a tap: with a threshold of 10, an offset of (6, 8) gives 100 <= 100.
bool withinThreshold(const PointerEventData& e) {
    Vec2 d = e.position - e.pressPosition;
    float t = EventSystem::get().dragThreshold();
    return d.x * d.x + d.y * d.y <= t * t;
}
// Drops references whose object is gone, so that dead entries neither use up the selection limit
// nor reach callers of current().
void prune() {
    std::erase_if(sel().list, [](const Ref<Selectable>& r) { return !r; });
}

// A tap that ends on nothing selectable deselects everything.
void watchEmptyTaps() {
    if (sel().list.empty()) return;
    for (const Touch& t : Input::touches()) {
        if (t.phase != TouchPhase::Ended) continue;
        Vec2 d = t.position - t.rawPosition;
        float th = EventSystem::get().dragThreshold();
        if (d.x * d.x + d.y * d.y > th * th) continue;
        // The event system keeps the mouse under id -1, though the touch list reports it as finger
        // 0 on the desktop.
        const PointerEventData* e =
            EventSystem::get().pointerData(Input::profile() == InputProfile::Desktop ? -1 : t.fingerId);
        Object* hit = e ? e->pointerPressRaycast.gameObject() : nullptr;
        if (!hit || !hit->getComponentInParent<Selectable>()) Selectable::deselectAll();
    }
}

const bool g_registered = [] {
    World::get().addSystem(Phase::Input, SystemOrder::InputGestures, "input.gestures", watchEmptyTaps);
    // A reset empties the list and restores the limit of 1 without raising any deselected
    // delegate.
    registerStaticReset([] { sel() = SelectionState{}; });
    return true;
}();
}  // namespace

int Selectable::maxSelected() { return sel().max; }
// Lowering the limit deselects nothing by itself; the surplus goes at the next select().
void Selectable::setMaxSelected(int n) { sel().max = std::max(1, n); }
std::vector<Selectable*> Selectable::current() {
    prune();
    std::vector<Selectable*> out;
    for (auto& r : sel().list) out.push_back(r.get());
    return out;
}
void Selectable::deselectAll() {
    prune();
    // Works on a copy because deselect() erases from the shared list, which would break the
    // iteration.
    auto copy = sel().list;
    for (auto& r : copy)
        if (Selectable* s = r.get()) s->deselect();
}
void Selectable::select() {
    if (selected_) return;
    prune();
    // Makes room before adding. With a limit of 2 and A, B selected, selecting C deselects A and
    // leaves B, C. The list shrinks through deselect() itself, so its delegate fires before the
    // new object's selected.
    while (static_cast<int>(sel().list.size()) >= sel().max && !sel().list.empty()) {
        Selectable* oldest = sel().list.front().get();
        if (oldest)
            oldest->deselect();
        else
            sel().list.erase(sel().list.begin());
    }
    // The flag and the list are updated before the delegate fires, so listeners already see the
    // new selection.
    selected_ = true;
    sel().list.emplace_back(this);
    selected.raise();
}
void Selectable::deselect() {
    if (!selected_) return;
    selected_ = false;
    std::erase_if(sel().list, [this](const Ref<Selectable>& r) { return !r || r.get() == this; });
    deselected.raise();
}
void Selectable::onPointerDown(PointerEventData&) {}
void Selectable::onPointerClick(PointerEventData& e) {
    if (withinThreshold(e)) select();
}
void Selectable::onDisable() { deselect(); }

void TapSelectable::onPointerDown(PointerEventData&) {}
void TapSelectable::onPointerClick(PointerEventData& e) {
    if (withinThreshold(e)) tapped.raise();
}

static bool pointerScreen(int id, Vec2& out, bool& held) {
    if (id == -1) {
        out = Input::mousePosition();
        held = Input::getMouseButton(0);
        return true;
    }
    for (const Touch& t : Input::touches())
        if (t.fingerId == id) {
            out = t.position;
            held = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
            return true;
        }
    return false;
}

// Finds the depth along the camera's view direction first, as screenToWorldPoint takes it as the
// third coordinate. A camera at z = -10 facing +z gives a depth of 12 for z = 2.
static Vec3 toWorld(Camera& cam, Vec2 screen, float z) {
    Vec3 camPos = cam.transform().position();
    float dist = glm::dot(Vec3(0, 0, z) - camPos, cam.transform().forward());
    return cam.screenToWorldPoint(Vec3(screen, dist));
}

void DragTransformer::onPointerDown(PointerEventData& e) {
    pointer_ = e.pointerId;
    last_ = e.position;
}
void DragTransformer::onPointerUp(PointerEventData& e) {
    // Another pointer's release must not end this drag.
    if (e.pointerId == pointer_) pointer_ = kNone;
}
void DragTransformer::update() {
    if (pointer_ == kNone) return;
    Vec2 p;
    bool held = false;
    if (!pointerScreen(pointer_, p, held) || !held) {
        pointer_ = kNone;
        return;
    }
    // Only one finger drags; a second finger belongs to pinching.
    if (pointer_ >= 0 && Input::touchCount() != 1) {
        // Keeps following the finger while the object stands still, so it doesn't jump once the
        // second finger lifts.
        last_ = p;
        return;
    }
    Camera* cam = Camera::main();
    if (!cam || p == last_) {
        last_ = p;
        return;
    }
    Transform& t = transform();
    Vec3 pos = t.position();
    Vec3 a = toWorld(*cam, last_, pos.z), b = toWorld(*cam, p, pos.z);
    t.setPosition({pos.x + (b.x - a.x), pos.y + (b.y - a.y), pos.z});
    last_ = p;
}

void PinchScaleTransformer::update() {
    if (auto* s = object().getComponent<Selectable>(); s && !s->isSelected()) {
        // Forgetting the distance makes the next pinch start from a fresh baseline instead of a
        // stale one.
        lastDistance_ = 0;
        return;
    }
    float factor = 1.f;
    if (Input::touchCount() >= 2 && Input::multiTouchEnabled()) {
        const Touch& a = Input::touches()[0];
        const Touch& b = Input::touches()[1];
        float d = glm::length(a.position - b.position);
        // The first frame of a pinch has nothing to compare with, so it just stores the distance.
        // Going from 100 to 150 pixels on the next frame then gives a factor of 1.5.
        if (a.phase == TouchPhase::Began || b.phase == TouchPhase::Began || lastDistance_ <= 0) {
            lastDistance_ = d;
            return;
        }
        if (lastDistance_ > 0) factor = d / lastDistance_;
        lastDistance_ = d;
    } else {
        lastDistance_ = 0;
        if (!Input::isMobile() && Input::mouseScrollDelta().y != 0)
            factor = 1.f + 0.1f * Input::mouseScrollDelta().y;
    }
    // A strong wheel turn back can bring the factor to zero or below (a delta of -10 gives 0),
    // which would collapse or mirror the object.
    if (factor == 1.f || !(factor > 0)) return;
    Vec3 s = transform().localScale() * factor;
    // Limits the size but keeps the sign, so a mirrored axis stays mirrored: with a maximum of 3,
    // -4 becomes -3.
    auto clampAxis = [&](float v) { return std::copysign(std::clamp(std::fabs(v), minScale, maxScale), v); };
    transform().setLocalScale({clampAxis(s.x), clampAxis(s.y), clampAxis(s.z)});
}

void BoxConstraint::lateUpdate() {
    Vec3 origin{0, 0, 0};
    if (Transform* r = reference.get()) origin = r->position();
    Vec2 c = Vec2(origin.x, origin.y) + center;
    Vec2 h = size * 0.5f;
    Vec3 p = transform().position();
    // The half size reaches to both sides of the centre: size 10 around 0 allows -5 to 5, so 7
    // becomes 5. The size must not be negative, as std::clamp needs its low bound at or below the
    // high one.
    Vec3 q{std::clamp(p.x, c.x - h.x, c.x + h.x), std::clamp(p.y, c.y - h.y, c.y + h.y), p.z};
    if (q != p) transform().setPosition(q);
}

ENGINE_COMPONENT(Selectable, "Gestures.Selectable") {}
ENGINE_COMPONENT(TapSelectable, "Gestures.TapSelectable") {}
ENGINE_COMPONENT(DragTransformer, "Gestures.DragTransformer") {}
ENGINE_COMPONENT(PinchScaleTransformer, "Gestures.PinchScaleTransformer") {
    t.field("minScale", &PinchScaleTransformer::minScale);
    t.field("maxScale", &PinchScaleTransformer::maxScale);
}
ENGINE_COMPONENT(BoxConstraint, "Gestures.BoxConstraint") {
    t.field("reference", &BoxConstraint::reference);
    t.field("size", &BoxConstraint::size);
    t.field("center", &BoxConstraint::center);
}

}  // namespace engine::gestures
