#pragma once
// Counts the occasions for a rate-us prompt (leaving an activity, finishing a page); every fifth
// one asks the facade's rate-us entry 0.5 s later.
#include "foundation/ServiceHandlers.hpp"
#include "foundation/SingletonComponent.hpp"

class RateUsCounterHanlder : public SingletonComponent<RateUsCounterHanlder>, public IRateUsCounter {
  public:
    static constexpr int OCCASIONS_PER_PROMPT = 5;
    static constexpr float PROMPT_DELAY = 0.5f;
    void CheckRateUSCondition() override;
};
