#include "foundation/dialogs/DialogSupport.hpp"

#include "engine/core/Log.hpp"
#include "foundation/PluginManager.hpp"

namespace dialogs {

void LogEvent(const std::string& eventName, const AnalyticsParameters& parameters) {
    for (const auto& [name, value] : parameters)
        engine::log::info("EV_EventName::" + eventName + "::Parameter::" + name + "::Value::" + value);
    if (ServiceLocator::analytics)
        ServiceLocator::analytics->LogEvent(eventName, parameters);
    else
        engine::log::info("Analytics missing; event " + eventName + " not sent");
}

void PlayCommon(CommonSound sound) {
    if (PluginManager* pm = PluginManager::Instance()) pm->PlaySound(sound);
}

void Missing(const std::string& component, const std::string& field, const std::string& what) {
    engine::log::warning(component + ": " + field + " is not set; " + what + " skipped");
}

}  // namespace dialogs
