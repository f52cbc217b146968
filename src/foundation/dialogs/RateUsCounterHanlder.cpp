/*
 * Counts occasions in AppDataHandler and schedules the rate-us entry on every fifth, starting over
 * each time.
 */
#include "foundation/dialogs/RateUsCounterHanlder.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "foundation/Extensions.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/dialogs/AppDataHandler.hpp"

using namespace engine;

void RateUsCounterHanlder::CheckRateUSCondition() {
    ++AppDataHandler::RateUsCounter;
    log::info("CHECK RATE-US ==========>" + std::to_string(AppDataHandler::RateUsCounter));
    // Counts 1 to 4 leave a remainder and return; at 5 the remainder is 0, the counter goes back
    // to 0 and the prompt is scheduled.
    if (AppDataHandler::RateUsCounter % OCCASIONS_PER_PROMPT != 0) return;
    AppDataHandler::RateUsCounter = 0;
    Library::Extensions::ComponentExtensions::Invoke(
        this,
        [] {
            // Looked up when the delay ends, since the facade may have changed by then.
            if (PluginManager* pm = PluginManager::Instance())
                pm->ShowRateUsDialog();
            else
                log::warning("PluginManager missing; rate-us entry not shown");
        },
        PROMPT_DELAY);
    log::info("RateUs call on back press");
}

ENGINE_COMPONENT(RateUsCounterHanlder, "RateUsCounterHanlder") {
    t.op("CheckRateUSCondition", &RateUsCounterHanlder::CheckRateUSCondition);
}

// The comma expression registers the reset during static initialisation and then yields true; the
// constant exists only to make that happen.
[[maybe_unused]] static const bool kRateUsCounterReset =
    (registerStaticReset([] { AppDataHandler::RateUsCounter = 0; }), true);
