#pragma once
// The one event system: each frame in the input phase it hit-tests every pointer through the ray casters
// and sends enter, exit, down, up, click, drag, drop and scroll events to handlers up the hierarchy.
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Types.hpp"
#include "engine/input/EventHandlers.hpp"
#include "engine/input/PointerEventData.hpp"

namespace engine {

class Object;

class EventSystem {
  public:
    static EventSystem& get();

    // Every hit at the pointer's position, ordered: UI first, then world hits (see raycastResultBefore).
    void raycastAll(const PointerEventData& e, std::vector<RaycastResult>& out) const;
    std::vector<RaycastResult> raycastAll(Vec2 screenPoint) const;
    // The first hit at a screen point (invalid when nothing is there).
    RaycastResult raycastFirst(Vec2 screenPoint) const;

    // Whether the pointer (finger id, or -1 for the mouse) is over a UI element as of the last processing.
    bool isPointerOverUI(int pointerId = -1) const;
    // Same, for any pointer currently tracked.
    bool isAnyPointerOverUI() const;

    // A global switch: while on, no pointer events are sent (entered objects get their exits); polling stays
    // raw.
    void setInputBlocked(bool blocked);
    bool inputBlocked() const { return blocked_; }

    // Pixels from the press position before a drag begins (project setting).
    float dragThreshold() const;

    // The data of a tracked pointer, or null.
    const PointerEventData* pointerData(int pointerId) const;

    // Runs one frame of pointer processing (the input phase calls this after sampling).
    void process();
    // Drops all pointer state (tests, scene resets).
    void reset();

    // Handler look-up and execution for one event kind.
    // True when the object has an active-and-enabled component that handles the kind.
    static bool hasHandler(const Object* o, EventTriggerType kind);
    // The nearest object, from o up through its ancestors, with a handler for the kind.
    static Object* findHandler(Object* o, EventTriggerType kind);
    // Sends the event to every handler of the kind on the object; false when there was none.
    static bool execute(Object* target, EventTriggerType kind, PointerEventData& e);
    // Sends to the nearest handler up from o; returns the object that handled it, or null.
    static Object* executeHierarchy(Object* o, EventTriggerType kind, PointerEventData& e);

  private:
    EventSystem() = default;
    PointerEventData& data(int id);
    void processPointer(PointerEventData& e, bool pressed, bool released, bool lifted);
    void processPress(PointerEventData& e, Object* over);
    void processRelease(PointerEventData& e, Object* over);
    void processDrag(PointerEventData& e);
    void enterExit(PointerEventData& e, Object* newEnter);
    void forget(int id);

    std::map<int, std::unique_ptr<PointerEventData>> pointers_;
    bool blocked_ = false;
};

}  // namespace engine
