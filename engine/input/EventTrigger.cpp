#include "engine/input/EventTrigger.hpp"

#include "engine/core/TypeRegistry.hpp"

namespace engine {

EventTrigger::Entry& EventTrigger::entry(EventTriggerType kind) {
    for (auto& e : triggers)
        if (e.eventID == kind) return e;
    triggers.push_back(Entry{kind, {}});
    return triggers.back();
}

Delegate<PointerEventData&>::Handle EventTrigger::addListener(EventTriggerType kind,
                                                              std::function<void(PointerEventData&)> fn) {
    return entry(kind).callback.add(std::move(fn));
}

bool EventTrigger::removeListener(EventTriggerType kind, Delegate<PointerEventData&>::Handle h) {
    for (auto& e : triggers)
        if (e.eventID == kind && e.callback.remove(h)) return true;
    return false;
}

void EventTrigger::removeEntries(EventTriggerType kind) {
    std::erase_if(triggers, [kind](const Entry& e) { return e.eventID == kind; });
}

void EventTrigger::raise(EventTriggerType kind, PointerEventData& e) {
    // Entries may be added while raising; index access stays valid.
    for (size_t i = 0; i < triggers.size(); ++i)
        if (triggers[i].eventID == kind) triggers[i].callback.raise(e);
}

ENGINE_COMPONENT(EventTrigger, "EventSystems.EventTrigger") {
    registerEnum<EventTriggerType>({{"PointerEnter", 0},
                                    {"PointerExit", 1},
                                    {"PointerDown", 2},
                                    {"PointerUp", 3},
                                    {"PointerClick", 4},
                                    {"Drag", 5},
                                    {"Drop", 6},
                                    {"Scroll", 7},
                                    {"InitializePotentialDrag", 12},
                                    {"BeginDrag", 13},
                                    {"EndDrag", 14}});
}

}  // namespace engine
