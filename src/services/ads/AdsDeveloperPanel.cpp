/*
 * Passes a developer screen's button operations on to the ads service, which is looked up again at
 * each press, so a missing service costs one logged warning and the press does nothing. The
 * rewarded operation takes another path and works on a viewer attached to the panel's own object.
 */
#include "services/ads/AdsDeveloperPanel.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "services/ads/AdsHandler.hpp"
#include "services/ads/InterstitialAdViewer.hpp"

namespace {
AdsHandler* ads() {
    AdsHandler* h = AdsHandler::Instance();
    if (!h) engine::log::warning("AdsHandler missing");
    return h;
}
}  // namespace

void AdsDeveloperPanel::ShowBanner() {
    if (AdsHandler* h = ads()) h->ShowBannerAd();
}
void AdsDeveloperPanel::HideBanner() {
    if (AdsHandler* h = ads()) h->HideBannerAd();
}
void AdsDeveloperPanel::ShowInterstitial() {
    if (AdsHandler* h = ads()) h->ShowInterstitialAd();
}
void AdsDeveloperPanel::ShowRewarded() {
    // The ads handler has no rewarded operation, so a RewardedAdViewer must sit on the same object
    // as this panel.
    if (auto* r = object().getComponent<RewardedAdViewer>())
        r->ShowRewardedAd();
    else
        engine::log::warning("RewardedAdViewer missing on " + object().name());
}
void AdsDeveloperPanel::SwitchAdsOff() {
    if (AdsHandler* h = ads()) h->SwitchAdsOff();
}

ENGINE_COMPONENT(AdsDeveloperPanel, "AdsDeveloperPanel") {
    t.op("ShowBanner", &AdsDeveloperPanel::ShowBanner);
    t.op("HideBanner", &AdsDeveloperPanel::HideBanner);
    t.op("ShowInterstitial", &AdsDeveloperPanel::ShowInterstitial);
    t.op("ShowRewarded", &AdsDeveloperPanel::ShowRewarded);
    t.op("SwitchAdsOff", &AdsDeveloperPanel::SwitchAdsOff);
}
