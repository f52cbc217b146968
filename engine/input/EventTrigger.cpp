/*
 * Raises the callbacks of every entry in one list whose kind matches the pointer event the
 * header's handler overrides pass in, and registers that list so scene data can fill it as well as
 * code.
 */
#include "engine/input/EventTrigger.hpp"

#include "engine/core/TypeRegistry.hpp"

namespace engine {

// The reference points into the triggers vector, so adding or removing entries can leave it
// dangling; use it at once, as addListener does.
EventTrigger::Entry& EventTrigger::entry(EventTriggerType kind) {
    for (auto& e : triggers)
        if (e.eventID == kind) return e;
    triggers.emplace_back();
    triggers.back().eventID = kind;
    return triggers.back();
}

ListenerHandle EventTrigger::addListener(EventTriggerType kind, std::function<void(PointerEventData&)> fn) {
    return entry(kind).callback.addListener(std::move(fn));
}

// Scene data can hold several entries of one kind, so the search goes on until one of them gives
// up the handle. An entry left without listeners stays in the list.
bool EventTrigger::removeListener(EventTriggerType kind, ListenerHandle h) {
    for (auto& e : triggers)
        if (e.eventID == kind && e.callback.removeListener(h)) return true;
    return false;
}

void EventTrigger::removeEntries(EventTriggerType kind) {
    std::erase_if(triggers, [kind](const Entry& e) { return e.eventID == kind; });
}

void EventTrigger::raise(EventTriggerType kind, PointerEventData& e) {
    // Entries may be added while raising; index access stays valid.
    for (size_t i = 0; i < triggers.size(); ++i)
        if (triggers[i].eventID == kind) triggers[i].callback.invoke(e);
}

namespace {
// Initialising this constant runs the registration at static initialisation, before any code here
// is called.
const bool g_enum = [] {
    return registerEnum<EventTriggerType>({{"PointerEnter", 0},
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
}();
}  // namespace

ENGINE_RECORD(EventTrigger::Entry, "EventTrigger.Entry") {
    t.field("eventID", &EventTrigger::Entry::eventID);
    t.field("callback", &EventTrigger::Entry::callback);
}

ENGINE_COMPONENT(EventTrigger, "EventSystems.EventTrigger") { t.field("triggers", &EventTrigger::triggers); }

}  // namespace engine
