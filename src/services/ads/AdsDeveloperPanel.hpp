#pragma once
// A developer screen's buttons for the ads service: banner, interstitial, rewarded, switch-off.
// The ads service lives on the persistent services object, so content binds to this instead.
#include "engine/core/Component.hpp"

class AdsDeveloperPanel : public engine::Component {
  public:
    void ShowBanner();
    void HideBanner();
    void ShowInterstitial();
    void ShowRewarded();
    void SwitchAdsOff();
};
