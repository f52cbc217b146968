#pragma once
// The app's one entry to ads: banner show and hide, interstitials behind the loading overlay, and
// what banner-aware layouts read (showing, size, ads switched off). The viewers behind it are
// installed by the ad start-up modules once their network is up.
#include <utility>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"
#include "foundation/ServiceHandlers.hpp"

class BannerAdViewer;
class InterstitialAdViewer;

class AdsHandler : public engine::Component, public IAdsHandler {
  public:
    static AdsHandler* Instance() { return instance_.get(); }

    bool IsChildDirected = true;
    bool HasBannerAds = false;
    bool ShowBannerAtStart = false;
    engine::Ref<::BannerAdViewer> BannerAdViewer;
    bool HasInterstitialAds = false;
    float TimeBetweenInterstitialAdInSecs = 90.f;
    engine::Ref<::InterstitialAdViewer> InterstitialAdViewer;
    bool IsInitialized = false;

    void ShowBannerAd() override;
    void HideBannerAd() override;
    void ShowInterstitialAd() override;
    bool IsBannerAdShowing() const override;
    // The banner's height in pixels (what the layouts use); 0 x 0 without a viewer.
    float BannerSize() const override { return BannerSizePixels().second; }
    std::pair<float, float> BannerSizePixels() const;
    bool AreAdsSwitchedOff() const override { return AdsSwitchedOff(); }
    // "AdsSwitchedOff" == 1; anything else (or missing) means ads on.
    static bool AdsSwitchedOff();
    void SwitchAdsOff();
    void LoadBannerAd();
    void LoadInterstitialAd();
    // Logs "No Internet Connection" once per offline period.
    static bool IsNetworkReachable();

    void awake() override;
    void start() override;
    void onApplicationFocus(bool focused) override;
    void onDestroy() override;
    static void ResetStatics();

  private:
    engine::Routine WaitForAdNetworksRoutine();
    bool duplicate_ = false;
    static inline engine::Ref<AdsHandler> instance_;
    static inline bool offlineLogged_ = false;
};
