#pragma once
// Keeps the app-wide connectivity flag fresh with a web probe every 30 s for the whole run.
#include <string>

#include "engine/core/Routine.hpp"
#include "foundation/ModuleInitializer.hpp"

class InternetConnectivityInitializer : public ModuleInitializerSingleton<InternetConnectivityInitializer> {
public:
    // True until the first probe answers; then the result of the last probe.
    static bool HasInternet() { return hasInternet_; }
    // The probe address; a setting (tests point it at a local server).
    static std::string& WEB_REQUEST_TARGET();
    static constexpr float PROBE_TIMEOUT = 3.f;
    static constexpr float PROBE_INTERVAL = 30.f;

    void Initialize(Action onSuccess, Action onFailure) override;
    int ProbeChains() const { return probeChains_; }
    static void ResetStatics() { hasInternet_ = true; }
    static void SetHasInternetForTests(bool v) { hasInternet_ = v; }

private:
    engine::Routine Wait(Action onSuccess, Action onFailure);
    engine::Routine ProbeChain();
    static inline bool hasInternet_ = true;
    float _startTime = 0;
    int probeChains_ = 0;
};

// The platform's online services; this build has a local stand-in that completes off the main thread.
struct InitOnlineServices {
    static void Initialize(Action onSuccess, std::function<void(const std::string&)> onError = {});
};

class OnlineServicesInitializer : public ModuleInitializerSingleton<OnlineServicesInitializer> {
public:
    void Initialize(Action onSuccess, Action onFailure) override;

private:
    engine::Routine Wait(Action onSuccess, Action onFailure);
    float _startTime = 0;
};
