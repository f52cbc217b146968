#pragma once
// The store's in-app review flow, run as a routine on the facade's object: request a flow, then
// launch it; errors are logged by code name. One flow at a time: a second call while one runs is
// ignored with a log line.
#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"
#include "foundation/ServiceHandlers.hpp"

class NativeRateUsHandler {
  public:
    static void ShowNativeRateUs();
    static bool IsRunning();

  private:
    static engine::Routine ReviewRoutine();
};

// Registers the review flow as the app-wide native rate-us service while it lives.
class NativeRateUsService : public engine::Component, public INativeRateUs {
  public:
    void awake() override;
    void onDestroy() override;
    void ShowNativeRateUs() override { NativeRateUsHandler::ShowNativeRateUs(); }
};
