/*
 * Turns mouse or touch state into pointer events on scene objects. On a process() call, a
 * pointer's record is updated, a raycast finds the front object under it, and enter/exit, press,
 * drag, release and scroll events are derived by comparing that hit with what the record
 * remembers. Events climb from the hit object to the nearest ancestor with a suitable handler and
 * reach its components through World::runHook. The records in pointers_ carry press, drag, hover
 * and click-count state from one call to the next, so the order in which their fields are updated
 * decides what handlers see.
 */
#include "engine/input/EventSystem.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/Raycaster.hpp"

namespace engine {

// Returns true when a lies in front of b. UI hits beat the other kinds, and among themselves go by
// sort order, then depth, then sequence, higher first. It must stay a strict ordering, as
// std::stable_sort relies on it: equal hits return false both ways.
bool raycastResultBefore(const RaycastResult& a, const RaycastResult& b) {
    bool aUI = a.kind == RaycasterKind::UI, bUI = b.kind == RaycasterKind::UI;
    if (aUI != bUI) return aUI;
    if (aUI) {
        if (a.sortOrder != b.sortOrder) return a.sortOrder > b.sortOrder;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.sequence > b.sequence;
    }
    // Outside UI the camera decides first, so a far hit from a higher-depth camera beats a near
    // hit from a lower one. Physics2D then goes ahead of the remaining kinds whatever the
    // distance.
    if (a.cameraDepth != b.cameraDepth) return a.cameraDepth > b.cameraDepth;
    if (a.kind != b.kind) return a.kind == RaycasterKind::Physics2D;
    if (a.kind == RaycasterKind::Physics2D) {
        // For 2D hits the sorting layer and order outrank distance, which only breaks ties between
        // them.
        if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.sequence > b.sequence;
    }
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.sequence > b.sequence;
}

EventSystem& EventSystem::get() {
    static EventSystem es;
    return es;
}

float EventSystem::dragThreshold() const { return ProjectSettings::get().dragThreshold; }

void EventSystem::raycastAll(const PointerEventData& e, std::vector<RaycastResult>& out) const {
    out.clear();
    // Copy: a caster's raycast must not invalidate the iteration when casters appear.
    std::vector<Raycaster*> casters = Raycaster::all();
    for (Raycaster* r : casters) {
        if (!r->isActiveAndEnabled()) continue;
        // Marks where this caster's hits begin, so only those are stamped with it as their module.
        size_t before = out.size();
        r->raycast(e, out);
        for (size_t i = before; i < out.size(); ++i) {
            out[i].module = r;
            // A position of exactly (0, 0) is read as not filled in and takes the pointer's
            // position.
            if (out[i].screenPosition == Vec2(0, 0)) out[i].screenPosition = e.position;
        }
    }
    // Filtering before the sort keeps a hit on a destroyed or inactive object from being taken as
    // the front one.
    std::erase_if(out, [](const RaycastResult& h) {
        Object* o = h.object.get();
        return !o || !o->activeInHierarchy();
    });
    // Being stable, the sort leaves full ties in the order the casters reported them.
    std::stable_sort(out.begin(), out.end(), raycastResultBefore);
}

// Uses a throwaway record with only the position set, so the query leaves the live pointers
// untouched.
std::vector<RaycastResult> EventSystem::raycastAll(Vec2 p) const {
    PointerEventData e;
    e.position = p;
    std::vector<RaycastResult> out;
    raycastAll(e, out);
    return out;
}

RaycastResult EventSystem::raycastFirst(Vec2 p) const {
    auto all = raycastAll(p);
    return all.empty() ? RaycastResult{} : all.front();
}

// Answers from the hit stored by the last processing and casts no new ray, so it can lag behind
// the current position. A pointer without a record counts as not over UI.
bool EventSystem::isPointerOverUI(int id) const {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) {
        // The mouse id on a touch profile asks about the first finger.
        if (id == -1 && Input::profile() == InputProfile::Device && !Input::touches().empty())
            return isPointerOverUI(Input::touches().front().fingerId);
        return false;
    }
    const auto& h = it->second->pointerCurrentRaycast;
    return h.isValid() && h.kind == RaycasterKind::UI;
}

bool EventSystem::isAnyPointerOverUI() const {
    for (auto& [id, p] : pointers_)
        if (p->pointerCurrentRaycast.isValid() && p->pointerCurrentRaycast.kind == RaycasterKind::UI)
            return true;
    return false;
}

// Only sets the flag; the next process() call releases and drops the live pointers.
void EventSystem::setInputBlocked(bool b) { blocked_ = b; }

// Null when the pointer has no record. The address is good until forget() or reset() removes that
// record.
const PointerEventData* EventSystem::pointerData(int id) const {
    auto it = pointers_.find(id);
    return it == pointers_.end() ? nullptr : it->second.get();
}

// Creates the record on first use. It is held through a unique_ptr, so references to it stay good
// when the map itself moves its entries.
PointerEventData& EventSystem::data(int id) {
    auto& p = pointers_[id];
    if (!p) {
        p = std::make_unique<PointerEventData>();
        p->pointerId = id;
    }
    return *p;
}

// Drops the records without sending up, exit or end-drag events, unlike forget().
void EventSystem::reset() {
    pointers_.clear();
    blocked_ = false;
}

// --- Handler look-up ---

namespace {
// Asks by dynamic_cast whether the component also inherits the interface of this kind. A new kind
// needs a case here, in kindName() and in call().
bool handles(Component* c, EventTriggerType k) {
    switch (k) {
        case EventTriggerType::PointerEnter:
            return dynamic_cast<IPointerEnterHandler*>(c);
        case EventTriggerType::PointerExit:
            return dynamic_cast<IPointerExitHandler*>(c);
        case EventTriggerType::PointerDown:
            return dynamic_cast<IPointerDownHandler*>(c);
        case EventTriggerType::PointerUp:
            return dynamic_cast<IPointerUpHandler*>(c);
        case EventTriggerType::PointerClick:
            return dynamic_cast<IPointerClickHandler*>(c);
        case EventTriggerType::Drag:
            return dynamic_cast<IDragHandler*>(c);
        case EventTriggerType::Drop:
            return dynamic_cast<IDropHandler*>(c);
        case EventTriggerType::Scroll:
            return dynamic_cast<IScrollHandler*>(c);
        case EventTriggerType::InitializePotentialDrag:
            return dynamic_cast<IInitializePotentialDragHandler*>(c);
        case EventTriggerType::BeginDrag:
            return dynamic_cast<IBeginDragHandler*>(c);
        case EventTriggerType::EndDrag:
            return dynamic_cast<IEndDragHandler*>(c);
    }
    return false;
}

const char* kindName(EventTriggerType k) {
    switch (k) {
        case EventTriggerType::PointerEnter:
            return "onPointerEnter";
        case EventTriggerType::PointerExit:
            return "onPointerExit";
        case EventTriggerType::PointerDown:
            return "onPointerDown";
        case EventTriggerType::PointerUp:
            return "onPointerUp";
        case EventTriggerType::PointerClick:
            return "onPointerClick";
        case EventTriggerType::Drag:
            return "onDrag";
        case EventTriggerType::Drop:
            return "onDrop";
        case EventTriggerType::Scroll:
            return "onScroll";
        case EventTriggerType::InitializePotentialDrag:
            return "onInitializePotentialDrag";
        case EventTriggerType::BeginDrag:
            return "onBeginDrag";
        case EventTriggerType::EndDrag:
            return "onEndDrag";
    }
    return "event";
}

// The casts are not checked for null, so handles() must have returned true for the same component
// and kind.
void call(Component* c, EventTriggerType k, PointerEventData& e) {
    switch (k) {
        case EventTriggerType::PointerEnter:
            dynamic_cast<IPointerEnterHandler*>(c)->onPointerEnter(e);
            break;
        case EventTriggerType::PointerExit:
            dynamic_cast<IPointerExitHandler*>(c)->onPointerExit(e);
            break;
        case EventTriggerType::PointerDown:
            dynamic_cast<IPointerDownHandler*>(c)->onPointerDown(e);
            break;
        case EventTriggerType::PointerUp:
            dynamic_cast<IPointerUpHandler*>(c)->onPointerUp(e);
            break;
        case EventTriggerType::PointerClick:
            dynamic_cast<IPointerClickHandler*>(c)->onPointerClick(e);
            break;
        case EventTriggerType::Drag:
            dynamic_cast<IDragHandler*>(c)->onDrag(e);
            break;
        case EventTriggerType::Drop:
            dynamic_cast<IDropHandler*>(c)->onDrop(e);
            break;
        case EventTriggerType::Scroll:
            dynamic_cast<IScrollHandler*>(c)->onScroll(e);
            break;
        case EventTriggerType::InitializePotentialDrag:
            dynamic_cast<IInitializePotentialDragHandler*>(c)->onInitializePotentialDrag(e);
            break;
        case EventTriggerType::BeginDrag:
            dynamic_cast<IBeginDragHandler*>(c)->onBeginDrag(e);
            break;
        case EventTriggerType::EndDrag:
            dynamic_cast<IEndDragHandler*>(c)->onEndDrag(e);
            break;
    }
}

bool eligible(const Component* c) { return c->isActiveAndEnabled() && !c->isMarkedDestroyed(); }
}  // namespace

// One active, enabled component with the interface is enough; an inactive or destroyed object has
// no handlers.
bool EventSystem::hasHandler(const Object* o, EventTriggerType k) {
    if (!o || o->isMarkedDestroyed() || !o->activeInHierarchy()) return false;
    for (Component* c : o->components())
        if (eligible(c) && handles(c, k)) return true;
    return false;
}

// The search starts at the object itself, so a label without a click handler passes the click to
// the button above it. A null start gives null.
Object* EventSystem::findHandler(Object* o, EventTriggerType k) {
    for (; o; o = o->parentObject())
        if (hasHandler(o, k)) return o;
    return nullptr;
}

// Runs the matching components of this one object, without climbing. The result tells that a
// handler was present at the start, even if an earlier handler disabled the rest before their
// turn.
bool EventSystem::execute(Object* target, EventTriggerType k, PointerEventData& e) {
    if (!target || !hasHandler(target, k)) return false;
    Ref<Object> keep(target);
    // Copy: handlers may add or remove components.
    std::vector<Ref<Component>> list;
    for (Component* c : target->components())
        if (eligible(c) && handles(c, k)) list.emplace_back(c);
    for (auto& r : list) {
        Component* c = r.get();
        // Checked again right before the call, because the previous handler may have destroyed the
        // target or disabled this component.
        if (!c || !keep || !eligible(c)) continue;
        World::get().runHook(c, kindName(k), [&] { call(c, k, e); });
    }
    return true;
}

// Returns the object that took the event, or null; processPress() records it as the press target.
Object* EventSystem::executeHierarchy(Object* o, EventTriggerType k, PointerEventData& e) {
    Object* h = findHandler(o, k);
    if (h) execute(h, k, e);
    return h;
}

// --- Processing ---

void EventSystem::enterExit(PointerEventData& e, Object* newEnter) {
    // The chain under the pointer, deepest first.
    std::vector<Object*> chain;
    // Includes the ancestors, so moving between two children of a panel does not exit the panel. A
    // null newEnter gives an empty chain, and everything hovered is left.
    for (Object* o = newEnter; o; o = o->parentObject()) chain.push_back(o);
    auto inChain = [&](Object* o) { return std::find(chain.begin(), chain.end(), o) != chain.end(); };
    // Exits for objects left, deepest first (hovered is kept outermost first).
    std::vector<Ref<Object>> keep;
    std::vector<Object*> left;
    // With root, panel, A hovered and the pointer now on B inside the panel, A goes to left while
    // root and panel are kept; later only B is reached.
    for (auto& r : e.hovered) {
        Object* o = r.get();
        if (!o) continue;
        if (inChain(o))
            keep.push_back(r);
        else
            left.push_back(o);
    }
    // The record is updated before the exits are sent, so exit handlers already see the new
    // pointerEnter and a hovered list without the objects left.
    e.hovered = keep;
    e.pointerEnter = newEnter;
    for (auto it = left.rbegin(); it != left.rend(); ++it) execute(*it, EventTriggerType::PointerExit, e);
    // Enters for objects reached, outermost first.
    std::vector<Object*> reached;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Object* o = *it;
        // Objects still hovered get no second enter event.
        bool had = std::any_of(e.hovered.begin(), e.hovered.end(),
                               [&](const Ref<Object>& r) { return r.get() == o; });
        if (!had) reached.push_back(o);
    }
    // Keep hovered outermost first as the chain is.
    e.hovered.clear();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) e.hovered.emplace_back(*it);
    for (Object* o : reached) execute(o, EventTriggerType::PointerEnter, e);
}

void EventSystem::processPress(PointerEventData& e, Object* over) {
    // State of the previous press is cleared before handlers run. The drag threshold is switched
    // on again too, so a handler that turns it off does so for this press only.
    e.eligibleForClick = true;
    e.delta = {0, 0};
    e.dragging = false;
    e.useDragThreshold = true;
    e.pressPosition = e.position;
    e.pointerPressRaycast = e.pointerCurrentRaycast;
    Object* pressed = executeHierarchy(over, EventTriggerType::PointerDown, e);
    // An object that handles clicks but not presses still becomes the press target; otherwise
    // processRelease() would have nothing to match the click against.
    if (!pressed) pressed = findHandler(over, EventTriggerType::PointerClick);
    float now = Time::realtimeSinceStartup();
    // Counts quick repeated presses on one object, timed from press to press. Presses at 1.0, 1.2
    // and 1.6 seconds give 1, 2 and then 1 again, as the last gap is 0.4.
    if (pressed && pressed == e.lastPress.get() && now - e.clickTime < 0.3f)
        ++e.clickCount;
    else
        e.clickCount = 1;
    e.clickTime = now;
    e.pointerPress = pressed;
    e.rawPointerPress = over;
    // The drag target is looked up separately from the press target, so a button inside a
    // scrolling list can take the press while the list takes the drag.
    e.pointerDrag = findHandler(over, EventTriggerType::Drag);
    if (Object* d = e.pointerDrag.get()) execute(d, EventTriggerType::InitializePotentialDrag, e);
}

void EventSystem::processDrag(PointerEventData& e) {
    Object* drag = e.pointerDrag.get();
    // A pointer held still sends neither begin-drag nor drag events.
    if (!drag || !e.isPointerMoving()) return;
    if (!e.dragging) {
        Vec2 d = e.position - e.pressPosition;
        float t = dragThreshold();
        // Compares squares to avoid a root. The distance must exceed the threshold: with 10, a
        // move of (6, 8) is exactly 10 and does not start a drag, while (8, 8) does.
        if (!e.useDragThreshold || d.x * d.x + d.y * d.y > t * t) {
            execute(drag, EventTriggerType::BeginDrag, e);
            e.dragging = true;
        }
    }
    if (!e.dragging) return;
    // On later moves pointerPress is already null, so the release is not sent twice.
    if (e.pointerPress.get() != e.pointerDrag.get()) {
        // The drag went to another handler: the press target is released now and loses its click.
        if (Object* p = e.pointerPress.get()) execute(p, EventTriggerType::PointerUp, e);
        e.eligibleForClick = false;
        e.pointerPress = nullptr;
        e.rawPointerPress = nullptr;
    }
    // Read again from the record, since the handlers above may have changed or destroyed the drag
    // target.
    if (Object* d = e.pointerDrag.get()) execute(d, EventTriggerType::Drag, e);
}

// Sends up, click, drop and end-drag in that order. A null over means released on nothing: no
// click and no drop, but the press target still gets its up event and a running drag its end.
void EventSystem::processRelease(PointerEventData& e, Object* over) {
    if (Object* p = e.pointerPress.get()) execute(p, EventTriggerType::PointerUp, e);
    Object* clickHandler = findHandler(over, EventTriggerType::PointerClick);
    Object* pressed = e.pointerPress.get();
    // A click needs press and release to resolve to the same object, so sliding off a button
    // before letting go cancels it. Moving between two children of that button does not.
    if (pressed && pressed == clickHandler && e.eligibleForClick)
        execute(pressed, EventTriggerType::PointerClick, e);
    bool dragged = e.pointerDrag && e.dragging;
    // Runs while pointerDrag is still set, so the drop handler can read what was dragged.
    if (dragged) executeHierarchy(over, EventTriggerType::Drop, e);
    e.eligibleForClick = false;
    // Remembered for the click count of the next press. When a drag took the press away,
    // pointerPress is null and the older lastPress stays.
    if (e.pointerPress) e.lastPress = e.pointerPress;
    e.pointerPress = nullptr;
    e.rawPointerPress = nullptr;
    if (dragged)
        if (Object* d = e.pointerDrag.get()) execute(d, EventTriggerType::EndDrag, e);
    // Cleared only after end-drag, whose handlers still see dragging as true and the drag target
    // in place.
    e.dragging = false;
    e.pointerDrag = nullptr;
}

// Handles one pointer for one step, with its position and delta already set. A press and release
// in the same step both run, press first.
void EventSystem::processPointer(PointerEventData& e, bool pressed, bool released, bool lifted) {
    std::vector<RaycastResult> hits;
    raycastAll(e, hits);
    e.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    Object* over = e.pointerCurrentRaycast.object.get();
    if (pressed) {
        // Enter events go out before the press, so a finger that lands directly on an object
        // enters it before pressing it.
        enterExit(e, over);
        processPress(e, over);
    }
    if (released) {
        processRelease(e, over);
        // A lifted finger no longer hovers over anything and exits; a mouse stays over what it is
        // on. The return skips drag and scroll for this step.
        enterExit(e, lifted ? nullptr : over);
        return;
    }
    enterExit(e, over);
    processDrag(e);
    if (e.scrollDelta != Vec2(0, 0)) executeHierarchy(over, EventTriggerType::Scroll, e);
}

// Ends a pointer cleanly before its record is erased: up and end-drag if something is held, then
// the exits. With no object under it, neither a click nor a drop can result.
void EventSystem::forget(int id) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    PointerEventData& e = *it->second;
    if (e.pointerPress || e.pointerDrag) processRelease(e, nullptr);
    enterExit(e, nullptr);
    pointers_.erase(it);
}

void EventSystem::process() {
    if (blocked_) {
        // The ids are copied first because forget() erases from the map being walked.
        std::vector<int> ids;
        for (auto& [id, p] : pointers_) ids.push_back(id);
        for (int id : ids) forget(id);
        return;
    }
    std::vector<int> seen;
    if (Input::profile() == InputProfile::Desktop) {
        PointerEventData& e = data(-1);
        Vec2 pos = Input::mousePosition();
        // The delta must be taken before the stored position is overwritten.
        e.delta = pos - e.position;
        e.position = pos;
        e.scrollDelta = Input::mouseScrollDelta();
        e.button = InputButton::Left;
        processPointer(e, Input::getMouseButtonDown(0), Input::getMouseButtonUp(0), false);
        seen.push_back(-1);
    } else {
        for (const Touch& t : Input::touches()) {
            PointerEventData& e = data(t.fingerId);
            bool began = t.phase == TouchPhase::Began;
            bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            // A finger id can return with a record from an earlier touch, so its old position must
            // not count as movement.
            e.delta = began ? Vec2(0, 0) : t.position - e.position;
            e.position = t.position;
            e.scrollDelta = {0, 0};
            e.button = InputButton::Left;
            // The end of a touch counts as both release and lift, which makes the finger exit what
            // it was over.
            processPointer(e, began, ended, ended);
            seen.push_back(t.fingerId);
        }
    }
    // Finishes records that got no input this time, such as fingers after a switch to the desktop
    // profile. A finger that ended normally has no press, drag or hover left, so it gets no
    // further events here.
    for (auto& [id, p] : pointers_) {
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
        PointerEventData& e = *p;
        // A pointer that vanished without a release (profile switch, reset) is released where it was.
        if (e.pointerPress || e.pointerDrag) processRelease(e, nullptr);
        if (!e.hovered.empty()) enterExit(e, nullptr);
        // Idle records stay for click counting, but no longer report a hit.
        e.pointerCurrentRaycast = RaycastResult{};
    }
}

}  // namespace engine
