#pragma once
// Local stand-ins for the analytics, crash-reporting and remote-configuration services.
//
// Analytics: while collection is on, every event is appended as one JSON line, flushed, to
// "analytics/events.jsonl" in the data folder and kept in memory for tests:
//   {"time": 12.5, "event": "app_open", "parameters": [{"name": "user_type", "string": "Free User"},
//    {"name": "app_open_counter", "int": 2}, {"name": "average_play_duration", "double": 12.5}]}
// time is seconds since start (the virtual clock when headless); parameters keep their order and
// repeated names. At 4 MiB the file rolls over to "analytics/events.1.jsonl" (replacing it). A log
// that cannot be written gives one log line per run; events stay in memory.
// Scripted calls (ServiceStandIn): "Analytics.dependencies" (`value` is the status name,
// "available" when empty), "RemoteConfig.fetch" (fail: error; value "throttled" or "pending";
// neverAnswers: the task never completes), "RemoteConfig.defaults", "RemoteConfig.activate".
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/TaskOutcome.hpp"

namespace engine::Analytics {

inline constexpr const char* kEventLog = "analytics/events.jsonl";
inline constexpr const char* kEventLogRolled = "analytics/events.1.jsonl";
inline constexpr uint64_t kRollOverBytes = uint64_t{4} << 20;

struct Parameter {
    std::string name;
    std::variant<std::string, int64_t, double> value;
};
struct Event {
    double time = 0;
    std::string name;
    std::vector<Parameter> parameters;
};

void checkAndFixDependencies(std::function<void(const std::string& status)> done);
void setCollectionEnabled(bool on);
bool collectionEnabled();
void logEvent(const std::string& name, const std::vector<Parameter>& parameters);
// What was logged while collection was on, in order.
const std::vector<Event>& events();
void clearEvents();
// The JSON line of one event (as written to the log).
std::string toJsonLine(const Event& e);

}  // namespace engine::Analytics

namespace engine::CrashReporting {

inline constexpr const char* kFileName = "crash-reports.jsonl";
void start();
// While set, an uncaught exception (std::terminate) appends one line with its text to
// "crash-reports.jsonl" in the data folder before the process ends.
void setReportUncaughtExceptionsAsFatal(bool on);
bool reportUncaughtExceptionsAsFatal();

}  // namespace engine::CrashReporting

namespace engine::RemoteConfig {

enum class Source { Static, Default, Remote };
const char* toString(Source s);
struct Value {
    std::string text;
    Source source = Source::Static;
};
enum class FetchStatus { Success, Pending, Failure, NoFetchYet };
enum class FailureReason { NotFailedYet, Throttled, Error, Unknown };
struct FetchInfo {
    FetchStatus status = FetchStatus::NoFetchYet;
    FailureReason reason = FailureReason::NotFailedYet;
    std::string throttledEndTime;  // "yyyy-MM-ddTHH:mm:ss" while throttled
    std::string fetchTime;         // of the last successful fetch
};

void setDefaults(const std::map<std::string, std::string>& defaults, std::function<void()> done);
// Reads the source (a file in the data folder, or an http(s) URL through the HTTP layer): a JSON
// object of string values. A bad source faults the task with one log line naming source and key.
void fetch(double cacheAgeSeconds, std::function<void(TaskOutcome)> done);
void activate(std::function<void(bool changed)> done);
Value getValue(const std::string& key);
FetchInfo info();

// A path relative to the data folder ("remote-config.json", the default) or a URL.
void setSource(const std::string& source);
const std::string& source();

}  // namespace engine::RemoteConfig
