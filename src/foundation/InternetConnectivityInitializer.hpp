#pragma once
// Keeps the app-wide connectivity flag fresh with a web probe every 30 s for the whole run, and the
// online-services start-up module.
#include <atomic>
#include <memory>
#include <string>

#include "engine/core/Routine.hpp"
#include "engine/platform/Http.hpp"
#include "foundation/ModuleInitializer.hpp"

class InternetConnectivityInitializer : public ModuleInitializerSingleton<InternetConnectivityInitializer> {
  public:
    // True until the first probe answers; then the result of the last probe.
    static bool HasInternet() { return hasInternet_; }
    // The probe address; a setting (tests point it at a local server).
    static std::string& WEB_REQUEST_TARGET();
    static constexpr const char* DEFAULT_WEB_REQUEST_TARGET = "https://www.wikipedia.org/";
    static constexpr float PROBE_TIMEOUT = 3.f;
    static constexpr float PROBE_INTERVAL = 30.f;

    // A retry after a time-out waits for the first answer of the running probe chain instead of
    // starting a second chain.
    void Initialize(Action onSuccess, Action onFailure) override;
    int ProbeChains() const { return probeChains_; }
    static void ResetStatics();
    // The name a finished request's result is logged by.
    static const char* ResultName(engine::HttpError e);
    static void SetHasInternetForTests(bool v) { hasInternet_ = v; }

  private:
    engine::Routine Wait(Action onSuccess, Action onFailure);
    engine::Routine ProbeChain();
    static inline bool hasInternet_ = true;
    float _startTime = 0;
    int probeChains_ = 0;
    engine::RoutineHandle chain_;
};

// The platform's online services (a local stand-in in this build). The task's completion may come
// on a worker thread.
struct InitOnlineServices {
    static void Initialize(Action onSuccess, std::function<void(const std::string&)> onError = {});
};

class OnlineServicesInitializer : public ModuleInitializerSingleton<OnlineServicesInitializer> {
  public:
    void Initialize(Action onSuccess, Action onFailure) override;

  private:
    // Written by the start-up task's completion (any thread), read by the per-frame wait.
    struct Flags {
        std::atomic<bool> succeeded{false};
        std::atomic<bool> failed{false};
    };
    engine::Routine Wait(Action onSuccess, Action onFailure);
    float _startTime = 0;
    std::shared_ptr<Flags> flags_;
};
