#include "gamekit/kit/Counter.hpp"

#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/TypeRegistry.hpp"

using namespace engine;

namespace OrvoBase::GameUtils::Scripts {

void Counter::IncreaseValueBy(int value) {
    currValue += value;
    onValueIncreased.invoke(currValue);
    for (auto& e : onValueReachedEvents)
        if (e.value == currValue) e.onValueReached.invoke();
    if (currValue < targetValue) return;
    if (targetReachedDelay > 0.f) {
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

ENGINE_COMPONENT(Counter, "OrvoBase.GameUtils.Scripts.Counter") {
    t.field("currValue", &Counter::currValue);
    t.field("targetValue", &Counter::targetValue);
    t.field("targetReachedDelay", &Counter::targetReachedDelay);
    t.field("onValueIncreased", &Counter::onValueIncreased);
    t.field("onTargetReached", &Counter::onTargetReached);
    t.field("onValueReachedEvents", &Counter::onValueReachedEvents);
    t.op("IncreaseValueBy", &Counter::IncreaseValueBy);
}

}  // namespace OrvoBase::GameUtils::Scripts
