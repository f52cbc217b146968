#pragma once
// Start-up module of the analytics service: dependency check, then collection on, crash reports
// fatal, the queued events sent, and the remote-configuration fetch waited for at most 3 s.
#include "engine/core/Routine.hpp"
#include "foundation/ModuleInitializer.hpp"
#include "foundation/SingletonComponent.hpp"

class AnalyticsModuleInitializer : public ModuleInitializerSingleton<AnalyticsModuleInitializer> {
  public:
    static constexpr float REMOTE_CONFIG_WAIT = 3.f;

    void OnCreated() override;
    void Initialize(Action onSuccess, Action onFailure) override;
    void OnSuccess(const Action& onSuccessCallback) override;

  private:
    engine::Routine RemoteConfigBuffer(Action onSuccess);
};

// The older start-up path: the same dependency check, then the queue and the remote values 2 s later.
// It does not make LogEvent send (only the module's flag does).
class AnalyticsInitializer : public SingletonComponent<AnalyticsInitializer> {
  public:
    bool IsInitialized = false;
    void Initialize();
};
