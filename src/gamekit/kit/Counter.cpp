/*
 * Adds to a running count and raises its events in a fixed order: the increase event, then the
 * matching value events, then the target event, either at once or after a delay.
 */
#include "gamekit/kit/Counter.hpp"

#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/TypeRegistry.hpp"

using namespace engine;

namespace OrvoBase::GameUtils::Scripts {

void Counter::IncreaseValueBy(int value) {
    currValue += value;
    onValueIncreased.invoke(currValue);
    // The entries are compared with the value landed on, so a step from 2 to 4 raises nothing for
    // an entry at 3.
    for (auto& e : onValueReachedEvents)
        if (e.value == currValue) e.onValueReached.invoke();
    if (currValue < targetValue) return;
    if (targetReachedDelay > 0.f) {
        // The delayed call may outlive this counter, so it holds a Ref and does nothing once that
        // is empty.
        Ref<Counter> self(this);
        invoke(
            [self] {
                if (self) self->onTargetReached.invoke(self->currValue);
            },
            targetReachedDelay);
    } else {
        onTargetReached.invoke(currValue);
    }
}

ENGINE_RECORD(CounterValueEvent, "CounterValueEvent") {
    t.field("value", &CounterValueEvent::value);
    t.field("onValueReached", &CounterValueEvent::onValueReached);
}

}  // namespace OrvoBase::GameUtils::Scripts

// Registered under its full name only: the short name "Counter" is too common to claim.
using KitCounter = OrvoBase::GameUtils::Scripts::Counter;
ENGINE_COMPONENT(KitCounter, "OrvoBase.GameUtils.Scripts.Counter") {
    t.field("currValue", &KitCounter::currValue);
    t.field("targetValue", &KitCounter::targetValue);
    t.field("targetReachedDelay", &KitCounter::targetReachedDelay);
    t.field("onValueIncreased", &KitCounter::onValueIncreased);
    t.field("onTargetReached", &KitCounter::onTargetReached);
    t.field("onValueReachedEvents", &KitCounter::onValueReachedEvents);
    t.op("IncreaseValueBy", &KitCounter::IncreaseValueBy);
}
