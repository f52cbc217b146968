#pragma once
// The one way events leave the app. Events raised before the analytics module is ready wait in
// EventQueue (no limit) and go out, in order, once it is; every event carries "user_type" first,
// read when it is sent.
#include <string>
#include <vector>

#include "foundation/ServiceHandlers.hpp"
#include "services/analytics/EventParameter.hpp"

class AnalyticsHandler {
  public:
    struct AnalyticsEvent {
        std::string EventName;
        std::vector<EventParameter> Parameters;  // as the caller gave them, without the user type
    };

    static std::vector<AnalyticsEvent>& EventQueue();
    // The string preference "UserType"; "Free User" when missing.
    static std::string UserType();

    static void LogEvent(const std::string& eventName, const std::vector<EventParameter>& parameters);
    static void QueueEvent(const std::string& eventName, const std::vector<EventParameter>& parameters);
    // Sends the queue; events that still cannot go out are queued again, after any raised meanwhile.
    static void OnAnalyticsInitialized();

    // Duration label: each bound belongs to the upper label; a NaN gets "hour_1_above".
    static std::string GetTimeGroups(float seconds);
    // Removes the object-template extension, "(Clone)", "/" and "./", in this order.
    static std::string CleanObjectName(const std::string& name);

    // The service registered as ServiceLocator::analytics (and RemoteConfigValues as remoteConfig).
    static IAnalyticsService& Service();
    static void RegisterServices();
    static void ResetStatics();
};
