#pragma once
// How the navigation screens reach the app-wide services: the facade, ads, analytics and the video
// cross-promotion card. A service that is not there is logged as missing and skipped, so a screen
// started on its own still works.
#include <string>

#include "foundation/ServiceHandlers.hpp"

class PluginManager;

namespace navigation {

// The facade, or null with a warning.
PluginManager* Facade();
// The ads service, or null with a warning.
IAdsHandler* Ads();
// The stored ads-off switch; ads count as on without an ads service.
bool AdsSwitchedOff();
void ShowBanner(bool show);
// Asks for an interstitial (behind a loading overlay).
void ShowInterstitial();
// The video cross-promotion card, when one exists; skipped otherwise.
void ShowMoreApps();

void LogEvent(const std::string& name, const AnalyticsParameters& parameters = {});
// The duration bucket label (sec_0_15 ... hour_1_above).
std::string TimeGroup(float seconds);
std::string CleanObjectName(const std::string& name);
// The same buckets as the analytics service, for when it is missing.
std::string LocalTimeGroup(float seconds);

}  // namespace navigation
