/*
 * Gives screens null-tolerant access to ads, analytics and the facade. Ads and the video card are
 * searched for in the world on each call, while analytics comes from ServiceLocator; when
 * analytics is missing, time buckets and names are worked out locally.
 */
#include "navigation/NavigationServices.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "foundation/PluginManager.hpp"

using namespace engine;

namespace navigation {

PluginManager* Facade() {
    PluginManager* pm = PluginManager::Instance();
    if (!pm) log::warning("PluginManager missing");
    return pm;
}

IAdsHandler* Ads() {
    auto* ads = World::get().findFirst<IAdsHandler>(true);
    if (!ads) log::warning("AdsHandler missing");
    return ads;
}

bool AdsSwitchedOff() {
    // A missing service yields false, so callers go on to ShowBanner, which then does nothing.
    IAdsHandler* ads = Ads();
    return ads && ads->AreAdsSwitchedOff();
}

void ShowBanner(bool show) {
    if (IAdsHandler* ads = Ads()) {
        if (show)
            ads->ShowBannerAd();
        else
            ads->HideBannerAd();
    }
}

void ShowInterstitial() {
    if (IAdsHandler* ads = Ads()) ads->ShowInterstitialAd();
}

void ShowMoreApps() {
    if (auto* card = World::get().findFirst<IInterstitialMoreApps>(true))
        card->ShowMoreApps();
    else
        log::info("InterstitialMoreAppsHandler missing; no video card");
}

void LogEvent(const std::string& name, const AnalyticsParameters& parameters) {
    // Traced before the service check, so the parameters reach the debug log even when the event
    // is not sent.
    for (auto& [k, v] : parameters)
        log::debug("EV_EventName::" + name + "::Parameter::" + k + "::Value::" + v);
    if (ServiceLocator::analytics)
        ServiceLocator::analytics->LogEvent(name, parameters);
    else
        log::warning("AnalyticsHandler missing; event " + name + " not sent");
}

std::string LocalTimeGroup(float s) {
    static const struct {
        float below;
        const char* label;
    } kBuckets[] = {{15, "sec_0_15"},    {30, "sec_15_30"},  {60, "sec_30_60"},   {300, "min_1_5"},
                    {600, "min_5_10"},   {900, "min_10_15"}, {1200, "min_15_20"}, {1800, "min_20_30"},
                    {2700, "min_30_45"}, {3600, "min_45_60"}};
    // Upper bounds are exclusive and must stay in ascending order, since the first match wins:
    // 14.9 gives sec_0_15, 15 gives sec_15_30, and 3600 passes them all to hour_1_above.
    for (auto& b : kBuckets)
        if (s < b.below) return b.label;
    return "hour_1_above";
}

std::string TimeGroup(float seconds) {
    return ServiceLocator::analytics ? ServiceLocator::analytics->GetTimeGroups(seconds)
                                     : LocalTimeGroup(seconds);
}

std::string CleanObjectName(const std::string& name) {
    return ServiceLocator::analytics ? ServiceLocator::analytics->CleanObjectName(name) : name;
}

}  // namespace navigation
