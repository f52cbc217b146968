#pragma once
// A counter with value events (exact values only) and a target event raised on every increase that
// leaves the value at or above the target, after targetReachedDelay with the value at that moment.
#include <vector>

#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"

namespace OrvoBase::GameUtils::Scripts {

struct CounterValueEvent {
    int value = 0;
    engine::CallbackList<> onValueReached;
};

class Counter : public engine::Component {
  public:
    int currValue = 0;
    int targetValue = 3;
    float targetReachedDelay = 0.f;  // seconds; a negative delay counts as 0
    engine::CallbackList<int> onValueIncreased;
    engine::CallbackList<int> onTargetReached;
    std::vector<CounterValueEvent> onValueReachedEvents;

    void IncreaseValueBy(int value);
};

}  // namespace OrvoBase::GameUtils::Scripts
