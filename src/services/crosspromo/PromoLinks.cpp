/*
 * Opens links to promoted apps behind the parental gate and sends promo analytics events. A link
 * is checked before the gate is requested, so a refused one shows nothing and returns false.
 */
#include "services/crosspromo/PromoLinks.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/OpenUrl.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/ServiceHandlers.hpp"
#include "services/analytics/AnalyticsHandler.hpp"
#include "services/crosspromo/PromoNames.hpp"

namespace crosspromo {

bool openBehindGate(const std::string& link, const std::string& where,
                    const std::function<void()>& onGateShown) {
    if (std::string why = openRefusal(link); !why.empty()) {
        engine::log::warning(where + ": link '" + link + "' refused: " + why);
        return false;
    }
    PluginManager* pm = PluginManager::Instance();
    if (!pm) {
        engine::log::warning("PluginManager missing; " + link + " not opened");
        return false;
    }
    // The lambda holds its own copy of the link, since the gate can be answered after this call
    // has returned.
    pm->ShowParentalGate([link] { engine::OpenUrl::open(link); });
    if (onGateShown) onGateShown();
    // True reports a requested gate, not an opened link.
    return true;
}

void logPromoEvent(const std::string& name, const std::vector<EventParameter>& parameters) {
    if (ServiceLocator::analytics)
        ServiceLocator::analytics->LogEvent(name, parameters);
    else
        AnalyticsHandler::LogEvent(name, parameters);
}

}  // namespace crosspromo
