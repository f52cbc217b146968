/*
 * Two start-up modules with the same shape: each begins its work, then runs a waiting routine that
 * reports success or failure through the caller's actions. The connectivity module keeps one probe
 * loop going, which refreshes the static online flag and marks the module initialised once a probe
 * has finished. The online-services module starts the service and learns the outcome from shared
 * atomic flags, since the completion may come on another thread.
 */
#include "foundation/InternetConnectivityInitializer.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/Http.hpp"
#include "engine/platform/OnlineServices.hpp"

using namespace engine;

// A function-local static is built on first use, so it is ready whatever the order of static
// initialisation. Assigning through the reference takes effect at the next probe, which reads it
// afresh.
std::string& InternetConnectivityInitializer::WEB_REQUEST_TARGET() {
    static std::string target = DEFAULT_WEB_REQUEST_TARGET;
    return target;
}

const char* InternetConnectivityInitializer::ResultName(HttpError e) {
    switch (e) {
        case HttpError::None:
            return "Success";
        case HttpError::Connection:
            return "ConnectionError";
        case HttpError::Protocol:
            return "ProtocolError";
        case HttpError::DataProcessing:
            return "DataProcessingError";
        case HttpError::Timeout:
            return "Timeout";
    }
    // Reached by a value outside the cases above; leaving out a default lets the compiler warn
    // when an enumerator is not handled.
    return "InProgress";
}

// Restores the statics only. A probe loop that is already running belongs to the instance and
// carries on, with the default address from its next round.
void InternetConnectivityInitializer::ResetStatics() {
    hasInternet_ = true;
    WEB_REQUEST_TARGET() = DEFAULT_WEB_REQUEST_TARGET;
}

// Each call starts its own wait with its own actions, but the start time is shared, so a second
// call also moves the deadline of a wait still pending. The time limit and start time are set
// first because the wait reads both.
void InternetConnectivityInitializer::Initialize(Action onSuccess, Action onFailure) {
    SetTimeoutInSeconds(PROBE_TIMEOUT);
    _startTime = Time::time();
    if (!chain_.isRunning()) chain_ = startRoutine(ProbeChain());
    startRoutine(Wait(std::move(onSuccess), std::move(onFailure)));
}

Routine InternetConnectivityInitializer::Wait(Action onSuccess, Action onFailure) {
    co_await WaitUntil([this] { return IsInitialized() || Time::time() - _startTime > TimeoutInSeconds(); });
    // Initialised is tested before time, so an answer that arrives in the same frame as the
    // deadline is a success. Success means that a probe finished, even one that found no
    // connection; HasInternet() tells which.
    if (IsInitialized())
        OnSuccess(onSuccess);
    else
        OnFailure("Timeout", onFailure);
}

Routine InternetConnectivityInitializer::ProbeChain() {
    // Counts loops started, not probes sent.
    ++probeChains_;
    for (;;) {
        HttpHandle request = Http::head(WEB_REQUEST_TARGET(), PROBE_TIMEOUT);
        while (!request->done()) co_await nextFrame();
        // Any answer counts as online, an HTTP error status included; only no connection is offline.
        // A probe the HTTP layer refused to send (loopback-only runs) proves nothing: offline.
        hasInternet_ = !request->refused() && request->error() != HttpError::Connection &&
                       request->error() != HttpError::Timeout;
        // Set after the online flag, so whoever waits for initialisation finds this probe's result
        // already in place.
        SetInitialized(true);
        // Used for the log text only. An answer that took 3.1 seconds is logged as "Timeout", yet
        // still counts as online if the request itself reported no connection or time-out error.
        bool timedOut = request->error() == HttpError::Timeout || request->elapsed() >= PROBE_TIMEOUT;
        if (request->refused())
            log::info("Web request to " + WEB_REQUEST_TARGET() + " was refused: the host is not allowed.");
        else
            log::info("Web request to " + WEB_REQUEST_TARGET() + " resulted in " +
                      (timedOut ? std::string("Timeout") : std::string(ResultName(request->error()))) + ".");
        // The pause begins after the answer: a probe that takes 2 seconds is followed by the next
        // one about 32 seconds after it began.
        co_await WaitForSeconds(PROBE_INTERVAL);
    }
}

void InitOnlineServices::Initialize(Action onSuccess, std::function<void(const std::string&)> onError) {
    OnlineServices::InitializationOptions options;
    options.environmentName = "production";
    std::string error;
    // The completion runs on the service's worker: the actions given here must only set flags.
    bool started = OnlineServices::start(
        options,
        [onSuccess, onError](OnlineServices::Outcome outcome, const std::string& message) {
            if (outcome == OnlineServices::Outcome::Succeeded) {
                log::info("Online services were initialised");
                if (onSuccess) onSuccess();
            } else {
                log::info("Online services start-up ended in failure: " + message);
                if (onError) onError(message);
            }
        },
        &error);
    // A start refused at once is reported from here, on the calling thread, with the message from
    // the out parameter.
    if (!started) {
        log::error("Online services could not start: " + error);
        if (onError) onError(error);
    }
}

void OnlineServicesInitializer::Initialize(Action onSuccess, Action onFailure) {
    _startTime = Time::time();
    // Each attempt gets its own flags, and the completion shares ownership of them. A late
    // completion therefore writes to memory that is still alive and cannot mark a newer attempt as
    // done.
    auto flags = std::make_shared<Flags>();
    flags_ = flags;
    InitOnlineServices::Initialize([flags] { flags->succeeded = true; },
                                   [flags](const std::string&) { flags->failed = true; });
    startRoutine(Wait(std::move(onSuccess), std::move(onFailure)));
}

Routine OnlineServicesInitializer::Wait(Action onSuccess, Action onFailure) {
    // The local copy keeps this attempt's flags when a retry replaces the member.
    std::shared_ptr<Flags> flags = flags_;
    while (!(flags->succeeded || flags->failed || Time::time() - _startTime > TimeoutInSeconds()))
        co_await nextFrame();
    // Done here in the routine, not in the completion, so the module's state is not changed from a
    // worker thread.
    if (flags->succeeded) SetInitialized(true);
    if (IsInitialized()) {
        OnSuccess(onSuccess);
        log::info("Online services initialised successfully");
    } else {
        // A reported failure takes precedence: if the flag is set, the message says "Internal
        // error" even when the time limit has passed too.
        bool timedOut = !flags->failed && Time::time() - _startTime > TimeoutInSeconds();
        OnFailure(
            std::string("Online services failed to initialise: ") + (timedOut ? "Timeout" : "Internal error"),
            onFailure);
    }
}

// Both modules below name this type as their base, so these two settings are registered once,
// here.
ENGINE_COMPONENT(ModuleInitializer, "ModuleInitializer") {
    t.field("RequiresInternet", &ModuleInitializer::RequiresInternet);
    t.field("RetryOnFailure", &ModuleInitializer::RetryOnFailure);
}
ENGINE_COMPONENT(InternetConnectivityInitializer, "InternetConnectivityInitializer") {
    t.base<ModuleInitializer>();
}
ENGINE_COMPONENT(OnlineServicesInitializer, "OnlineServicesInitializer") { t.base<ModuleInitializer>(); }

[[maybe_unused]] static const bool kResetRegistered =
    (registerStaticReset([] { InternetConnectivityInitializer::ResetStatics(); }), true);
