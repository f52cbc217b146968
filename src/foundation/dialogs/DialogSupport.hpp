#pragma once
// Small helpers the dialogs share: analytics events in the string-pair form with one log line per
// parameter, the click sounds through the facade, and one log line for a missing scene link.
#include <string>

#include "foundation/CommonSound.hpp"
#include "foundation/ServiceHandlers.hpp"

namespace dialogs {

// Writes "EV_EventName::<event>::Parameter::<name>::Value::<value>" per parameter, then sends the
// event; without an analytics service the event is logged as not sent.
void LogEvent(const std::string& eventName, const AnalyticsParameters& parameters);
// A shared sound through the registered facade (nothing without one).
void PlayCommon(CommonSound sound);
// "<component>: <field> is not set; <what> skipped".
void Missing(const std::string& component, const std::string& field, const std::string& what);

}  // namespace dialogs
