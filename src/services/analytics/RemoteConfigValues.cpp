/*
 * Remote configuration is fetched, copied into local storage and served as strings here. The
 * handler's calls form a chain: set defaults, fetch, inspect the fetch status, activate, copy each
 * default key, and only then raise the FetchComplete flag. Lookups use that flag to decide whether
 * this run's values count, and otherwise fall back to preferences and defaults. Copied values are
 * written to preferences too, so they survive into later runs.
 */
#include "services/analytics/RemoteConfigValues.hpp"

#include <map>

#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/AnalyticsServices.hpp"
#include "engine/platform/Preferences.hpp"

using namespace engine;

namespace {
class Service final : public IRemoteConfigValues {
  public:
    std::string GetString(const std::string& key) override { return RemoteConfigValues::GetString(key); }
};
[[maybe_unused]] const bool kReset = (registerStaticReset([] { RemoteConfigValues::ResetStatics(); }), true);

// Returns a pointer into the list, or null when the key is absent; it is valid only until the list
// is changed, so callers copy the string at once.
const std::string* find(const RemoteConfigValues::ValueMap& m, const std::string& key) {
    for (const auto& [k, v] : m)
        if (k == key) return &v;
    return nullptr;
}
}  // namespace

const RemoteConfigValues::ValueMap& RemoteConfigValues::DefaultValues() {
    static const ValueMap defaults = {{"config_test_string", "test_value"}, {"Country", "global"}};
    return defaults;
}
RemoteConfigValues::ValueMap& RemoteConfigValues::ActualValues() {
    static ValueMap actual;
    return actual;
}
bool& RemoteConfigValues::FetchComplete() {
    static bool complete = false;
    return complete;
}

// With no completed fetch and nothing stored, "Country" gives "global"; once an earlier run has
// stored a value, that one wins over the default.
std::string RemoteConfigValues::GetString(const std::string& key) {
    if (FetchComplete())
        if (const std::string* v = find(ActualValues(), key)) return *v;
    if (Preferences::hasKey(key)) return Preferences::getString(key);
    if (const std::string* v = find(DefaultValues(), key)) return *v;
    log::error("RemoteConfigValues: no default for key " + key);
    return "";
}

// An existing entry is overwritten in place, so each key appears once in the list and keeps its
// position.
void RemoteConfigValues::AddActualValue(const std::string& key, const std::string& value) {
    Preferences::setString(key, value);
    for (auto& [k, v] : ActualValues())
        if (k == key) {
            v = value;
            return;
        }
    ActualValues().emplace_back(key, value);
}

IRemoteConfigValues& RemoteConfigValues::Service() {
    static class Service s;
    return s;
}

// Clears only this run's state; the values saved in preferences remain and are still found by
// GetString.
void RemoteConfigValues::ResetStatics() {
    ActualValues().clear();
    FetchComplete() = false;
}

void RemoteConfigHandler::InitializeRemoteConfig() {
    std::map<std::string, std::string> defaults(RemoteConfigValues::DefaultValues().begin(),
                                                RemoteConfigValues::DefaultValues().end());
    // Whatever the outcome of setting the defaults, the fetch follows.
    RemoteConfig::setDefaults(defaults, [] { FetchDataAsync(); });
}

void RemoteConfigHandler::FetchDataAsync() {
    log::info("Fetching data...");
    RemoteConfig::fetch(0, [](TaskOutcome outcome) { FetchComplete(outcome); });
}

// The task outcome is only logged. What happens next depends on the status that the service itself
// reports.
void RemoteConfigHandler::FetchComplete(TaskOutcome outcome) {
    if (outcome == TaskOutcome::Cancelled)
        log::info("Fetch canceled.");
    else if (outcome == TaskOutcome::Failed)
        log::info("Fetch encountered an error.");
    else if (outcome == TaskOutcome::Completed)
        log::info("Fetch completed successfully!");
    RemoteConfig::FetchInfo info = RemoteConfig::info();
    switch (info.status) {
        case RemoteConfig::FetchStatus::Success: {
            // Copied so that the activation callback owns its text and does not depend on the
            // local info, which ends with this function.
            std::string fetchTime = info.fetchTime;
            // The activation result is ignored: the values are copied either way.
            RemoteConfig::activate([fetchTime](bool) {
                log::info("Remote data loaded and ready (last fetch time " + fetchTime + ").");
                for (const auto& [key, def] : RemoteConfigValues::DefaultValues())
                    RemoteConfigValues::AddActualValue(key, FetchValue(key));
                // Raised last, so a reader that sees the flag finds all default keys copied. It
                // also ends the wait in RemoteConfigBuffer.
                RemoteConfigValues::FetchComplete() = true;
            });
            return;
        }
        // This and the failure cases leave the flag false, so lookups keep using stored or default
        // values and a waiting start-up runs to its time limit.
        case RemoteConfig::FetchStatus::Pending:
            log::info("Latest Fetch call still pending.");
            return;
        case RemoteConfig::FetchStatus::Failure:
            switch (info.reason) {
                case RemoteConfig::FailureReason::NotFailedYet:
                    log::info("Fetch hasn't failed yet");
                    break;
                case RemoteConfig::FailureReason::Throttled:
                    log::info("Fetch throttled until " + info.throttledEndTime);
                    break;
                case RemoteConfig::FailureReason::Error:
                    log::info("Fetch failed for unknown reason");
                    break;
                default:
                    log::info("Unknown error");
                    break;
            }
            return;
        default:
            log::info("Unknown Fetch Status");
            return;
    }
}

std::string RemoteConfigHandler::FetchValue(const std::string& key) {
    return RemoteConfig::getValue(key).text;
}
