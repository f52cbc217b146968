#include "foundation/InternetConnectivityInitializer.hpp"

#include <atomic>
#include <memory>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/core/WorkerPool.hpp"
#include "engine/platform/Http.hpp"

using namespace engine;

std::string& InternetConnectivityInitializer::WEB_REQUEST_TARGET() {
    static std::string target = "https://www.wikipedia.org/";
    return target;
}

void InternetConnectivityInitializer::Initialize(Action onSuccess, Action onFailure) {
    SetTimeoutInSeconds(PROBE_TIMEOUT);
    _startTime = Time::time();
    startRoutine(ProbeChain());
    startRoutine(Wait(std::move(onSuccess), std::move(onFailure)));
}

Routine InternetConnectivityInitializer::Wait(Action onSuccess, Action onFailure) {
    co_await WaitUntil([this] { return IsInitialized() || Time::time() - _startTime > TimeoutInSeconds(); });
    if (IsInitialized()) OnSuccess(onSuccess);
    else OnFailure("Timeout", onFailure);
}

Routine InternetConnectivityInitializer::ProbeChain() {
    ++probeChains_;
    for (;;) {
        double started = Time::realtimeAsDouble();
        HttpHandle request = Http::head(WEB_REQUEST_TARGET(), PROBE_TIMEOUT);
        co_await WaitUntil([request] { return request->done(); });
        // Any answer counts as online, an HTTP error status included; only no connection is offline.
        hasInternet_ = request->error() != HttpError::Connection && request->error() != HttpError::Timeout;
        SetInitialized(true);
        bool timedOut = request->error() == HttpError::Timeout || Time::realtimeAsDouble() - started >= PROBE_TIMEOUT;
        log::info("Web request to " + WEB_REQUEST_TARGET() + " resulted in " +
                  (timedOut ? std::string("Timeout") : std::string(toString(request->error()))) + ".");
        co_await WaitForSeconds(PROBE_INTERVAL);
    }
}

void InitOnlineServices::Initialize(Action onSuccess, std::function<void(const std::string&)> onError) {
    try {
        // The stand-in's start-up task ends on a worker; its continuation runs on the main thread.
        auto task = WorkerPool::shared().submit([] { return std::string("production"); });
        task.then([onSuccess](const auto&) {
            log::info("Online services were initialised");
            if (onSuccess) onSuccess();
        });
    } catch (const std::exception& e) {
        log::error(std::string("Online services could not start: ") + e.what());
        if (onError) onError(e.what());
    }
}

void OnlineServicesInitializer::Initialize(Action onSuccess, Action onFailure) {
    _startTime = Time::time();
    Ref<OnlineServicesInitializer> self(this);
    InitOnlineServices::Initialize([self] {
        if (auto* s = self.get()) s->SetInitialized(true);
    });
    startRoutine(Wait(std::move(onSuccess), std::move(onFailure)));
}

Routine OnlineServicesInitializer::Wait(Action onSuccess, Action onFailure) {
    co_await WaitUntil([this] { return IsInitialized() || Time::time() - _startTime > TimeoutInSeconds(); });
    if (IsInitialized()) {
        OnSuccess(onSuccess);
        log::info("Online services initialised successfully");
    } else {
        bool timedOut = Time::time() - _startTime > TimeoutInSeconds();
        OnFailure(std::string("Online services failed to initialise: ") + (timedOut ? "Timeout" : "Internal error"),
                  onFailure);
    }
}

ENGINE_COMPONENT(ModuleInitializer, "ModuleInitializer") {
    t.field("RequiresInternet", &ModuleInitializer::RequiresInternet);
    t.field("RetryOnFailure", &ModuleInitializer::RetryOnFailure);
}
ENGINE_COMPONENT(InternetConnectivityInitializer, "InternetConnectivityInitializer") { t.base<ModuleInitializer>(); }
ENGINE_COMPONENT(OnlineServicesInitializer, "OnlineServicesInitializer") { t.base<ModuleInitializer>(); }

[[maybe_unused]] static const bool kResetRegistered =
    (registerStaticReset([] { InternetConnectivityInitializer::ResetStatics(); }), true);
