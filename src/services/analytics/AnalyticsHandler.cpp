/*
 * Analytics events are turned into the platform's parameter form and sent here, or held in a queue
 * while the module is not ready. LogEvent makes that choice for each event; OnAnalyticsInitialized
 * later runs the queued ones through LogEvent again, so the module's initialized flag must be set
 * before it is called. A small adapter object exposes the same static functions through the
 * service interface, and RegisterServices publishes it. The queue is the only state kept between
 * calls.
 */
#include "services/analytics/AnalyticsHandler.hpp"

#include "engine/core/World.hpp"
#include "engine/platform/AnalyticsServices.hpp"
#include "engine/platform/Preferences.hpp"
#include "services/analytics/AnalyticsModuleInitializer.hpp"
#include "services/analytics/RemoteConfigValues.hpp"

namespace {
constexpr const char* kTemplateExtension = ".json";
constexpr const char* kCloneMarker = "(Clone)";

// The search resumes where the last match was cut, so adjacent repeats go too: "Box(Clone)(Clone)"
// is cut twice at index 3 and gives "Box". The text to remove must not be empty, since an empty
// match would never end the loop.
void removeAll(std::string& s, const std::string& what) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

class Service final : public IAnalyticsService {
  public:
    using IAnalyticsService::LogEvent;
    // Turns each name and value pair into a typed parameter, in the container's order, so both
    // overloads end in the same static LogEvent.
    void LogEvent(const std::string& eventName, const AnalyticsParameters& parameters) override {
        std::vector<EventParameter> typed;
        typed.reserve(parameters.size());
        for (const auto& [name, value] : parameters) typed.emplace_back(name, value);
        AnalyticsHandler::LogEvent(eventName, typed);
    }
    void LogEvent(const std::string& eventName, const std::vector<EventParameter>& parameters) override {
        AnalyticsHandler::LogEvent(eventName, parameters);
    }
    std::string GetTimeGroups(float seconds) override { return AnalyticsHandler::GetTimeGroups(seconds); }
    std::string CleanObjectName(const std::string& name) override {
        return AnalyticsHandler::CleanObjectName(name);
    }
};

// A module that does not exist yet counts as not ready, so early events are queued.
bool ready() {
    AnalyticsModuleInitializer* m = AnalyticsModuleInitializer::Instance();
    return m && m->IsInitialized();
}

// The comma expression lets a constant's initializer do the registration during static
// initialization; the reset itself runs only when the engine calls the lambda.
[[maybe_unused]] const bool kReset =
    (engine::registerStaticReset([] { AnalyticsHandler::ResetStatics(); }), true);
}  // namespace

// A function-local static is built on first use, so the queue exists even for a caller that runs
// during static initialization.
std::vector<AnalyticsHandler::AnalyticsEvent>& AnalyticsHandler::EventQueue() {
    static std::vector<AnalyticsEvent> queue;
    return queue;
}

std::string AnalyticsHandler::UserType() { return engine::Preferences::getString("UserType", "Free User"); }

void AnalyticsHandler::LogEvent(const std::string& eventName, const std::vector<EventParameter>& parameters) {
    if (!ready()) {
        QueueEvent(eventName, parameters);
        return;
    }
    std::vector<engine::Analytics::Parameter> out;
    out.reserve(parameters.size() + 1);
    out.push_back({"user_type", UserType()});
    for (const EventParameter& p : parameters) {
        engine::Analytics::Parameter q{p.name, {}};
        // The variant is unpacked so that the platform value receives the string, integer or
        // double itself, which keeps numbers numeric.
        std::visit([&](const auto& v) { q.value = v; }, p.value);
        out.push_back(std::move(q));
    }
    engine::Analytics::logEvent(eventName, out);
}

void AnalyticsHandler::QueueEvent(const std::string& eventName,
                                  const std::vector<EventParameter>& parameters) {
    EventQueue().push_back({eventName, parameters});
}

void AnalyticsHandler::OnAnalyticsInitialized() {
    // Swapped out first: an event that still cannot go out is queued again into the fresh queue,
    // never appended to the list being sent.
    std::vector<AnalyticsEvent> sending;
    sending.swap(EventQueue());
    for (const AnalyticsEvent& e : sending) LogEvent(e.EventName, e.Parameters);
}

// The first bound above t wins, so the table must stay in ascending order. 59.9 gives "sec_30_60",
// 60 gives "min_1_5", 3600 falls through to the last label, and a negative time gives "sec_0_15".
std::string AnalyticsHandler::GetTimeGroups(float t) {
    struct Bound {
        float below;
        const char* label;
    };
    static const Bound kBounds[] = {{15, "sec_0_15"},    {30, "sec_15_30"},   {60, "sec_30_60"},
                                    {300, "min_1_5"},    {600, "min_5_10"},   {900, "min_10_15"},
                                    {1200, "min_15_20"}, {1800, "min_20_30"}, {2700, "min_30_45"},
                                    {3600, "min_45_60"}};
    for (const Bound& b : kBounds)
        if (t < b.below) return b.label;
    return "hour_1_above";
}

std::string AnalyticsHandler::CleanObjectName(const std::string& name) {
    // Matches go wherever they stand, not just at the end: "Props/Crate.json(Clone)" becomes
    // "PropsCrate".
    std::string s = name;
    removeAll(s, kTemplateExtension);
    removeAll(s, kCloneMarker);
    removeAll(s, "/");
    removeAll(s, "./");
    return s;
}

IAnalyticsService& AnalyticsHandler::Service() {
    // The word class is needed: inside this member function a plain Service would name the
    // function, not the adapter type.
    static class Service s;
    return s;
}

// More than one component calls this on creation; a repeat stores the same two addresses again.
void AnalyticsHandler::RegisterServices() {
    ServiceLocator::analytics = &Service();
    ServiceLocator::remoteConfig = &RemoteConfigValues::Service();
}

void AnalyticsHandler::ResetStatics() { EventQueue().clear(); }
