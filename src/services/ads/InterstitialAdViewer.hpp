/*
 * These components request full-screen ads, keep the load state and show the ad, with one abstract
 * base for the interstitials of both networks so that either can be handed to AdsHandler. Each
 * concrete viewer holds its own AdLoadState. In the main network's viewers a load goes through a
 * routine that takes a delay, and its result comes back through OnLoaded as an ad or an error
 * text. The regional viewer has to be initialized before its first load.
 */
#pragma once
// Interstitial viewers of the two networks, and the main network's rewarded viewer. The main
// network's viewers back off after consecutive load failures: 10 s up to the 5th, then 10 s more
// per failure (160 s at the 20th); after the 21st no reload is scheduled.
#include <memory>
#include <string>

#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Routine.hpp"
#include "engine/platform/AdNetworks.hpp"
#include "services/ads/AdTypes.hpp"

class InterstitialAdViewer : public engine::Component {
  public:
    float LastInterstitialShownTime = 0;
    void awake() override;
    virtual void LoadInterstitialAd() = 0;
    virtual void ShowInterstitialAd() = 0;
};

class MainNetworkInterstitialAdViewer : public InterstitialAdViewer {
  public:
    static constexpr float AD_FAILED_RETRY_DELAY = 10.f;
    static constexpr int MAX_AD_FAILED_RETRY_COUNT = 5;
    bool _useInterstitialTestId = true;
    std::string _interstitialADUnitId;

    void LoadInterstitialAd() override;
    // Declared beside the override because an overload in a derived class would otherwise hide the
    // inherited one-name function.
    void LoadInterstitialAd(float delay);
    void ShowInterstitialAd() override;
    float GetDelayForReloadingAfterFail();

    AdLoadState State() const { return _adLoadState; }
    int FailedRetryCounter() const { return _adFailedRetryCounter; }

  private:
    engine::Routine _LoadInterstitialAd(float delay);
    void OnLoaded(std::shared_ptr<engine::MainAdNetwork::FullScreenAd> ad, const std::string& error);
    // Shared ownership: the ad object lives as long as this viewer or another holder of the
    // pointer keeps it.
    std::shared_ptr<engine::MainAdNetwork::FullScreenAd> _interstitialAd;
    AdLoadState _adLoadState = AdLoadState::None;
    int _adFailedRetryCounter = 0;
};

class RegionalNetworkInterstitialAdViewer : public InterstitialAdViewer {
  public:
    std::string _appKey;
    // RegionalNetworkInitializer polls this flag once a frame after calling
    // InitializeRegionalNetwork, and loads the first interstitial only when it is true.
    bool IsInitialized = false;

    void InitializeRegionalNetwork();
    void LoadInterstitialAd() override;
    void ShowInterstitialAd() override;
    bool IsInterstitialReady() const;
    // Banner operations of the second network; nothing in the app calls them.
    void LoadBannerAd();
    void ShowBannerAd();
    void HideBannerAd();
    void DestroyBannerAd();

    AdLoadState State() const { return _interstitialAdLoadState; }

    void onEnable() override;
    void onDisable() override;
    void onApplicationPause(bool paused) override;

  private:
    AdLoadState _interstitialAdLoadState = AdLoadState::None;
    // Separate from the inherited LastInterstitialShownTime; writing one leaves the other
    // unchanged.
    float _lastInterstitialShownTime = 0;
    int subscription_ = 0;
};

class RewardedAdViewer : public engine::Component {
  public:
    bool useTestAd = true;
    std::string _adUnitId;
    float adFailedRetryDelay = 10.f;
    int maxAdFailedRetryCount = 5;
    int adFailedRetryCounter = 0;
    engine::CallbackList<> OnRewardEarned;

    // Needs both the ad object and the Loaded state, so an object that is still held after the
    // state has moved on does not count.
    bool IsAdLoaded() const { return rewardedAd && adLoadState == AdLoadState::Loaded; }
    bool ShowRewardedAd();
    void LoadRewardedAd() { LoadRewardedAd(0.f); }
    void LoadRewardedAd(float delay);
    float GetDelayForReloadingAfterFail();
    AdLoadState State() const { return adLoadState; }

    void start() override;

  private:
    engine::Routine LoadRoutine(float delay);
    void OnLoaded(std::shared_ptr<engine::MainAdNetwork::FullScreenAd> ad, const std::string& error);
    std::shared_ptr<engine::MainAdNetwork::FullScreenAd> rewardedAd;
    AdLoadState adLoadState = AdLoadState::None;
};
