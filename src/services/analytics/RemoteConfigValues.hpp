#pragma once
// Remote values: this run's fetched value once the fetch has been activated and copied, else the
// value fetched in an earlier run (kept as a string preference under the key), else the default.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/TaskOutcome.hpp"
#include "foundation/ServiceHandlers.hpp"

class RemoteConfigValues {
  public:
    using ValueMap = std::vector<std::pair<std::string, std::string>>;  // in insertion order

    // "config_test_string" = "test_value", then "Country" = "global".
    static const ValueMap& DefaultValues();
    static const ValueMap& GetDefaults() { return DefaultValues(); }
    static ValueMap& ActualValues();
    static bool& FetchComplete();

    // Only keys with a default are supported; another key is a caller error (logged, "").
    static std::string GetString(const std::string& key);
    // Writes the value to the string preference named by the key and records it.
    static void AddActualValue(const std::string& key, const std::string& value);

    static IRemoteConfigValues& Service();
    static void ResetStatics();
};

// Hands the defaults to the remote-configuration service, fetches (cache age 0), activates and
// copies every default key's value.
class RemoteConfigHandler {
  public:
    static void InitializeRemoteConfig();
    static void FetchDataAsync();
    static void FetchComplete(engine::TaskOutcome outcome);
    static std::string FetchValue(const std::string& key);
};
