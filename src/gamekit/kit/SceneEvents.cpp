/*
 * Components that fire event lists after a wait, in sequence or by index, and one that writes text
 * to the log. DelayedEvent keeps state between calls, the newest wait and its id, by which
 * overlapping waits find each other; a sequence fires within the call.
 */
#include "gamekit/kit/SceneEvents.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "foundation/Extensions.hpp"

using namespace engine;

void DelayedEvent::start() {
    if (invokeAtStart) InvokeDelayedEvent();
}

// Each call starts its own wait. Two calls with a 2 s delay, at 0 s and 1 s, fire once, at 2 s:
// the first wait sees the newer id and stops the second before invoking.
void DelayedEvent::InvokeDelayedEvent(float delay) {
    const int id = ++_nextDelayId;
    RoutineHandle h = invoke(
        [this, id] {
            // Stopping the running wait itself would end it before the event; only another one is stopped.
            if (_delayRoutineId != id) stopRoutine(_delayRoutine);
            event.invoke();
        },
        delay);
    _delayRoutine = h;
    _delayRoutineId = id;
}

// The loop walks the live vector, so a listener must not add or remove entries while it runs.
void EventSequence::InvokeEventSequence() {
    for (auto& e : sequenceEvents) e.invoke();
}

// With three entries, 0 to 2 are valid; another index is logged and fires nothing.
void EventSequence::InvokeAtIndex(int index) {
    const int length = static_cast<int>(sequenceEvents.size());
    if (index < 0 || index >= length) {
        log::error(Library::Extensions::CustomExtensions::ExceptionText(
            object(), format("Index out of bounds, index: {0}, length: {1}", index, length), "InvokeAtIndex",
            __FILE__));
        return;
    }
    sequenceEvents[static_cast<size_t>(index)].invoke();
}

void ComponentLogger::Log(const std::string& text) { log::info(text); }

ENGINE_COMPONENT(ImplicitEvent, "ImplicitEvent") {
    t.field("event", &ImplicitEvent::event);
    t.op("Invoke", &ImplicitEvent::Invoke);
}

ENGINE_COMPONENT(DelayedEvent, "DelayedEvent") {
    t.base<ImplicitEvent>();
    t.field("delayInSeconds", &DelayedEvent::delayInSeconds);
    t.field("invokeAtStart", &DelayedEvent::invokeAtStart);
    // No argument is passed on, so the method's default delay applies.
    t.opFn("InvokeDelayedEvent", ArgKind::None,
           [](DelayedEvent& d, const OpArg&) { d.InvokeDelayedEvent(); });
}

ENGINE_COMPONENT(EventSequence, "EventSequence") {
    t.field("sequenceEvents", &EventSequence::sequenceEvents);
    t.op("InvokeEventSequence", &EventSequence::InvokeEventSequence);
    t.op("InvokeAtIndex", &EventSequence::InvokeAtIndex);
}

ENGINE_COMPONENT(GameEvent, "GameEvent") {
    t.field("Event", &GameEvent::Event);
    t.op("InvokeGameEvent", &GameEvent::InvokeGameEvent);
}

ENGINE_COMPONENT(ComponentLogger, "ComponentLogger") {
    t.opFn("Log", ArgKind::String, [](ComponentLogger& c, const OpArg& a) { c.Log(a.s); });
}

ENGINE_COMPONENT(UniqueIDHelper, "UniqueIDHelper") {}
