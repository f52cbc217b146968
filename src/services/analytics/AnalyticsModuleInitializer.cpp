/*
 * Analytics start-up runs here as a chain of callbacks: dependency check, collection and crash
 * reporting, queued events, then a bounded wait for the remote values before success is reported.
 * The module's initialized flag is what lets AnalyticsHandler send, so it is set before the queue
 * is flushed. A second, simpler component runs a similar chain with timed calls and no success or
 * failure callbacks.
 */
#include "services/analytics/AnalyticsModuleInitializer.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/platform/AnalyticsServices.hpp"
#include "services/analytics/AnalyticsHandler.hpp"
#include "services/analytics/RemoteConfigValues.hpp"

using namespace engine;

// Registering on creation, ahead of Initialize, lets other code log through the service early;
// those events wait in the queue.
void AnalyticsModuleInitializer::OnCreated() { AnalyticsHandler::RegisterServices(); }

void AnalyticsModuleInitializer::Initialize(Action onSuccess, Action onFailure) {
    log::info("Analytics initialization started.");
    Ref<AnalyticsModuleInitializer> self(this);
    Analytics::checkAndFixDependencies([self, onSuccess, onFailure](const std::string& status) {
        // The answer may come after the component is gone; then neither callback is called.
        AnalyticsModuleInitializer* m = self.get();
        if (!m) return;
        if (status == "available") {
            // Must precede OnSuccess: with the flag still false, LogEvent would put every flushed
            // event back into the queue.
            m->SetInitialized(true);
            m->OnSuccess(onSuccess);
        } else {
            m->OnFailure("Could not resolve all analytics dependencies: " + status, onFailure);
        }
    });
}

void AnalyticsModuleInitializer::OnSuccess(const Action& onSuccessCallback) {
    log::info("Analytics initialized successfully.");
    Analytics::setCollectionEnabled(true);
    CrashReporting::setReportUncaughtExceptionsAsFatal(true);
    AnalyticsHandler::OnAnalyticsInitialized();
    startRoutine(RemoteConfigBuffer(onSuccessCallback));
}

// The callback is taken by value because the coroutine outlives the call that started it.
Routine AnalyticsModuleInitializer::RemoteConfigBuffer(Action onSuccess) {
    RemoteConfigHandler::InitializeRemoteConfig();
    const float start = Time::time();
    // Running out of time is not a failure: onSuccess is still called, and GetString falls back to
    // stored or default values until the fetch completes.
    while (!RemoteConfigValues::FetchComplete() && Time::time() - start <= REMOTE_CONFIG_WAIT)
        co_await nextFrame();
    if (onSuccess) onSuccess();
}

void AnalyticsInitializer::Initialize() {
    Ref<AnalyticsInitializer> self(this);
    Analytics::checkAndFixDependencies([self](const std::string& status) {
        AnalyticsInitializer* a = self.get();
        if (!a) return;
        if (status != "available") {
            log::error("Could not resolve all analytics dependencies: " + status);
            return;
        }
        Analytics::setCollectionEnabled(true);
        a->IsInitialized = true;
        CrashReporting::setReportUncaughtExceptionsAsFatal(true);
        // If the module is still not ready when this runs, the events simply return to the queue.
        a->invoke([] { AnalyticsHandler::OnAnalyticsInitialized(); }, 2.f);
        a->invoke([] { RemoteConfigHandler::InitializeRemoteConfig(); }, 2.f);
    });
}

ENGINE_COMPONENT(AnalyticsModuleInitializer, "AnalyticsModuleInitializer") { t.base<ModuleInitializer>(); }
ENGINE_COMPONENT(AnalyticsInitializer, "AnalyticsInitializer") {
    t.field("IsInitialized", &AnalyticsInitializer::IsInitialized);
    t.op("Initialize", &AnalyticsInitializer::Initialize);
}
