/*
 * Launches and session lengths are tracked in preferences and reported as analytics events. The
 * start step raises the launch counter and logs the launch; pause, resume and quit all go through
 * SendLifeEvent, which updates the stored figures first and then reads them back for the event.
 * Session length is measured from the start of the app, not from the last resume. Reads and writes
 * of the two play-time figures pass through helpers that keep non-finite numbers out.
 */
#include "services/analytics/AppUsageDataHandler.hpp"

#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/Preferences.hpp"
#include "services/analytics/AnalyticsHandler.hpp"

using namespace engine;

namespace {
constexpr const char* kCounter = "AppOpenCounter";
constexpr const char* kAverage = "AveragePlayTimeInSeconds";
constexpr const char* kHighest = "HighestPlayTimeInSeconds";

// A bad stored value is replaced only in the result; the preference itself is left as it is.
float readFinite(const char* key) {
    float v = Preferences::getFloat(key, 0.f);
    if (std::isfinite(v)) return v;
    log::warning(std::string("AppUsageDataHandler: stored ") + key + " is not a finite number; reading 0");
    return 0.f;
}

// A non-finite value is never stored: the old one stays.
void storeFinite(const char* key, float v) {
    if (!std::isfinite(v)) {
        log::warning(std::string("AppUsageDataHandler: ") + key +
                     " would not be finite; the stored value stays");
        return;
    }
    Preferences::setFloat(key, v);
}

// The install mode's name as the platform gives it.
std::string installModeName() {
    const std::string& m = DeviceInfo::get().installMode;
    // Keeps the event parameter from being empty when the platform gives no mode.
    return m.empty() ? "Unknown" : m;
}
}  // namespace

int AppUsageDataHandler::AppOpenCounter() { return Preferences::getInt(kCounter, 0); }
float AppUsageDataHandler::AveragePlayTimeInSeconds() { return readFinite(kAverage); }
float AppUsageDataHandler::HighestPlayTimeInSeconds() { return readFinite(kHighest); }
// The cast drops the fraction, so 59.9 seconds counts as 59 and stays in the "0-60 seconds" group.
int AppUsageDataHandler::SessionDuration() { return static_cast<int>(Time::realtimeSinceStartup()); }
std::string AppUsageDataHandler::SessionGroup() { return SessionGroupOf(SessionDuration()); }

// Each limit belongs to the next group: 299 gives "1-5 minutes" and 300 gives "5-15 minutes". The
// tests must stay in ascending order, because the first that holds decides.
std::string AppUsageDataHandler::SessionGroupOf(int s) {
    if (s < 60) return "0-60 seconds";
    if (s < 300) return "1-5 minutes";
    if (s < 900) return "5-15 minutes";
    if (s < 1500) return "15-25 minutes";
    if (s < 2100) return "25-35 minutes";
    if (s < 2700) return "35-45 minutes";
    if (s < 3600) return "45-60 minutes";
    return "60+ minutes";
}

// Registers the services here as well, so logging through them does not depend on which component
// is created first.
void AppUsageDataHandler::OnCreated() { AnalyticsHandler::RegisterServices(); }

void AppUsageDataHandler::start() {
    // The old count decides which event goes out: 0 means a first launch, while a stored 1 becomes
    // 2 and is reported as "app_open" with counter 2.
    const int before = AppOpenCounter();
    Preferences::setInt(kCounter, before + 1);
    const DeviceInfoValues& d = DeviceInfo::get();
    if (before == 0)
        AnalyticsHandler::LogEvent("first_app_open", {{"app_installer_name", d.installerName},
                                                      {"app_installer_name", d.installerName},
                                                      {"install_mode", installModeName()}});
    else
        AnalyticsHandler::LogEvent("app_open", {{"app_name", d.productName},
                                                {"app_version", d.versionName},
                                                {"app_open_counter", std::int64_t{before + 1}}});
}

void AppUsageDataHandler::onApplicationPause(bool paused) {
    SendLifeEvent(paused ? "app_paused" : "app_resumed", false);
}

void AppUsageDataHandler::onApplicationQuit() { SendLifeEvent("app_quit", true); }

void AppUsageDataHandler::SendLifeEvent(const std::string& event, bool averageFirst) {
    // Read once, so the stored figures and the reported group all rest on the same duration.
    const int s = SessionDuration();
    // Before the first frame the counter may still be 0: a launch is under way, so it counts as 1.
    const int counter = std::max(1, AppOpenCounter());
    auto storeHighest = [&] {
        // Written only when the session is strictly longer, so an equal length causes no write.
        if (HighestPlayTimeInSeconds() < static_cast<float>(s)) storeFinite(kHighest, static_cast<float>(s));
    };
    auto storeAverage = [&] {
        storeFinite(kAverage,
                    (AveragePlayTimeInSeconds() + static_cast<float>(s)) / static_cast<float>(counter));
    };
    // The two updates use different keys and neither reads the other's result, so the order
    // changes only the sequence of writes and warnings, not the values.
    if (averageFirst) {
        storeAverage();
        storeHighest();
    } else {
        storeHighest();
        storeAverage();
    }
    const DeviceInfoValues& d = DeviceInfo::get();
    const std::string group = SessionGroupOf(s);
    // Reads the preferences again after the updates, so the event carries what is really stored,
    // including an old value kept because the new one was not finite. The launch counter is also
    // the stored one, without the minimum of 1 used above.
    AnalyticsHandler::LogEvent(event, {{"app_name", d.productName},
                                       {"app_version", d.versionName},
                                       {"app_open_counter", std::int64_t{AppOpenCounter()}},
                                       {"session_time_group", group},
                                       {"average_play_duration", double{AveragePlayTimeInSeconds()}},
                                       {"highest_play_duration", double{HighestPlayTimeInSeconds()}}});
    AnalyticsHandler::LogEvent("game_length", {{"length", group}});
}

ENGINE_COMPONENT(AppUsageDataHandler, "AppUsageDataHandler") {}
