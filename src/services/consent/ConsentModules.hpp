#pragma once
// Start-up modules that settle privacy consent and then start an ad network: consent first, then
// the main network (outside the region) or the regional network (inside it). Each installs its
// viewers into the ads service when its network is up.
#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"
#include "foundation/ModuleInitializer.hpp"

class MainNetworkBannerAdViewer;
class MainNetworkInterstitialAdViewer;
class RegionalNetworkBannerAdViewer;
class RegionalNetworkInterstitialAdViewer;

class ConsentFormInitializer : public ModuleInitializerSingleton<ConsentFormInitializer> {
  public:
    static constexpr const char* IS_CONSENT_SHOWN_KEY = "IS_CONSENT_SHOWN_KEY";
    bool CanRequestAds = false;

    int IsConsentShown() const { return _isConsentShown; }
    void SetIsConsentShown(int v);

    void Initialize(Action onSuccess, Action onFailure) override;
    void SkipInitialization(const Action& onSkip) {
        if (onSkip) onSkip();
    }

  private:
    engine::Routine InitializeRoutine(Action onSuccess, Action onFailure);
    void ConsentStart();
    void OnConsentInfoUpdated(const std::string& error);
    void OnFormEnded(const std::string& error);
    float _startTime = 0;
    int _isConsentShown = 0;
    int attempt_ = 0;        // the form answer of an older attempt is ignored
    std::string formError_;  // set when this attempt's form ended with an error
};

class MainNetworkInitializer : public ModuleInitializerSingleton<MainNetworkInitializer> {
  public:
    engine::Ref<MainNetworkBannerAdViewer> _mainBannerAdViewer;
    engine::Ref<MainNetworkInterstitialAdViewer> _mainInterstitialAdViewer;

    void Initialize(Action onSuccess, Action onFailure) override;
    void SkipInitialization(const Action& onSkip) {
        if (onSkip) onSkip();
    }
    void OnSuccess(const Action& onSuccessCallback) override;
    void OnFailure(const std::string& failureReason, const Action& onFailureCallback) override;

  private:
    engine::Routine InitializeRoutine(Action onSuccess, Action onFailure);
    void InitializeMainNetwork();
    bool _isChildDirected = true;
    float _startTime = 0;
    bool starting_ = false;
};

class RegionalNetworkInitializer : public ModuleInitializerSingleton<RegionalNetworkInitializer> {
  public:
    engine::Ref<RegionalNetworkBannerAdViewer> _regionalBannerAdViewer;
    engine::Ref<RegionalNetworkInterstitialAdViewer> _regionalInterstitialAdViewer;

    void Initialize(Action onSuccess, Action onFailure) override;
    void SkipInitialization(const Action& onSkip) {
        if (onSkip) onSkip();
    }
    void OnSuccess(const Action& onSuccessCallback) override;

  private:
    engine::Routine InitializeRoutine(Action onSuccess, Action onFailure);
    float _startTime = 0;
};
