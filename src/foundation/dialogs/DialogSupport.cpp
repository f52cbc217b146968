/*
 * Gives the dialogs their common analytics, sound and warning calls, so that they need no checks
 * of their own for an absent service or facade.
 */
#include "foundation/dialogs/DialogSupport.hpp"

#include "engine/core/Log.hpp"
#include "foundation/PluginManager.hpp"
#include "services/analytics/AnalyticsHandler.hpp"

namespace dialogs {

void LogEvent(const std::string& eventName, const std::vector<EventParameter>& parameters) {
    for (const EventParameter& p : parameters)
        engine::log::info("EV_EventName::" + eventName + "::Parameter::" + p.name +
                          "::Value::" + p.ToString());
    // Exactly one route gets the event: the registered service, or AnalyticsHandler when there is
    // none. An event without parameters is still sent, though it writes no log line here.
    if (ServiceLocator::analytics)
        ServiceLocator::analytics->LogEvent(eventName, parameters);
    else
        AnalyticsHandler::LogEvent(eventName, parameters);
}

void PlayCommon(CommonSound sound) {
    if (PluginManager* pm = PluginManager::Instance()) pm->PlaySound(sound);
}

void Missing(const std::string& component, const std::string& field, const std::string& what) {
    engine::log::warning(component + ": " + field + " is not set; " + what + " skipped");
}

}  // namespace dialogs
