#pragma once
// Opening a promoted app's link: checked first (https or the store scheme; anything else is
// logged with the list and entry and never opened), then only once an adult passes the gate.
#include <functional>
#include <string>
#include <vector>

#include "services/analytics/EventParameter.hpp"

namespace crosspromo {
// `where` names the list and entry for the log line ("MoreApps entry 2"). onGateShown runs right
// after the gate is shown, whether or not it is then passed. False when refused (nothing shown).
bool openBehindGate(const std::string& link, const std::string& where,
                    const std::function<void()>& onGateShown = {});
// An analytics event through the app's analytics service (queued there until it is ready).
void logPromoEvent(const std::string& name, const std::vector<EventParameter>& parameters);
}  // namespace crosspromo
