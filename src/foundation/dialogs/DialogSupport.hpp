#pragma once
// Small helpers the dialogs share: typed analytics events with one log line per parameter, the click sounds
// through the facade, and one log line for a missing scene link.
#include <string>
#include <vector>

#include "foundation/CommonSound.hpp"
#include "foundation/ServiceHandlers.hpp"
#include "services/analytics/EventParameter.hpp"

namespace dialogs {

// Writes "EV_EventName::<event>::Parameter::<name>::Value::<value>" per parameter, then sends the
// typed event through the registered analytics service (or the analytics handler's queue).
void LogEvent(const std::string& eventName, const std::vector<EventParameter>& parameters);
// A shared sound through the registered facade (nothing without one).
void PlayCommon(CommonSound sound);
// "<component>: <field> is not set; <what> skipped".
void Missing(const std::string& component, const std::string& field, const std::string& what);

}  // namespace dialogs
