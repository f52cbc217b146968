/*
 * Screens ad requests by the per-format flags, by network start-up and, for showing, by the saved
 * ads-off preference, then passes them to whichever viewer is installed. A static reference holds
 * the one handler: awake claims it early, and start settles it by destroying the object of any
 * later duplicate. start also launches a routine that polls the consent and network modules each
 * frame until it can set IsInitialized, which the viewers wait for before they load.
 */
#include "services/ads/AdsHandler.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/Preferences.hpp"
#include "engine/platform/Reachability.hpp"
#include "services/ads/BannerAdViewer.hpp"
#include "services/ads/InterstitialAdViewer.hpp"
#include "services/consent/ConsentModules.hpp"

using namespace engine;

namespace {
[[maybe_unused]] const bool kReset = (registerStaticReset([] { AdsHandler::ResetStatics(); }), true);
}

void AdsHandler::ResetStatics() {
    instance_.reset();
    offlineLogged_ = false;
}

bool AdsHandler::AdsSwitchedOff() { return Preferences::getInt("AdsSwitchedOff", 0) == 1; }

bool AdsHandler::IsNetworkReachable() {
    if (Reachability::reachable()) {
        // Success ends the offline period, so the next loss of connection is logged again. Callers
        // may poll this every frame without flooding the log.
        offlineLogged_ = false;
        return true;
    }
    if (!offlineLogged_) log::warning("No Internet Connection");
    offlineLogged_ = true;
    return false;
}

void AdsHandler::awake() {
    // Known from creation, so start-up modules that finish early can install their viewers.
    if (!instance_) instance_ = this;
}

void AdsHandler::start() {
    if (AdsHandler* other = instance_.get(); other && other != this) {
        duplicate_ = true;
        destroy(&object());
        return;
    }
    instance_ = this;
    object().markSurvive();
    // Applies a choice saved in an earlier run: the flags are registered fields that may start out
    // true, so they have to be cleared again.
    if (AdsSwitchedOff()) SwitchAdsOff();
    startRoutine(WaitForAdNetworksRoutine());
}

void AdsHandler::onDestroy() {
    // A duplicate also passes through here, and it must not clear the reference to the handler
    // that stays.
    if (instance_.get() == this) instance_.reset();
}

Routine AdsHandler::WaitForAdNetworksRoutine() {
    auto ready = [] {
        ConsentFormInitializer* consent = ConsentFormInitializer::Instance();
        MainNetworkInitializer* main = MainNetworkInitializer::Instance();
        RegionalNetworkInitializer* regional = RegionalNetworkInitializer::Instance();
        // The main network counts only together with finished consent, while the regional network
        // is enough alone. A module that does not exist yet counts as not ready.
        return (consent && consent->IsInitialized() && main && main->IsInitialized()) ||
               (regional && regional->IsInitialized());
    };
    while (!ready()) co_await nextFrame();
    IsInitialized = true;
}

void AdsHandler::onApplicationFocus(bool focused) {
    if (focused && IsBannerAdShowing()) ShowBannerAd();
}

void AdsHandler::ShowBannerAd() {
    if (!HasBannerAds || !IsInitialized || AreAdsSwitchedOff()) return;
    // The leading :: is needed because the member BannerAdViewer hides the class of the same name.
    if (::BannerAdViewer* v = BannerAdViewer.get()) v->SetAdVisibility(true);
}

void AdsHandler::HideBannerAd() {
    if (!HasBannerAds || !IsInitialized) return;
    if (::BannerAdViewer* v = BannerAdViewer.get()) v->SetAdVisibility(false);
}

void AdsHandler::ShowInterstitialAd() {
    log::info("INTERSTITIAL ADS LOADED===============>>1");
    if (!HasInterstitialAds || !IsInitialized) return;
    log::info("INTERSTITIAL ADS LOADED===============>>2");
    if (AreAdsSwitchedOff()) return;
    if (::InterstitialAdViewer* v = InterstitialAdViewer.get()) v->ShowInterstitialAd();
}

bool AdsHandler::IsBannerAdShowing() const {
    const ::BannerAdViewer* v = BannerAdViewer.get();
    return v && v->IsShowing;
}

std::pair<float, float> AdsHandler::BannerSizePixels() const {
    ::BannerAdViewer* v = BannerAdViewer.get();
    if (!v) return {0.f, 0.f};
    return {v->GetWidthInPixels(), v->GetHeightInPixels()};
}

void AdsHandler::SwitchAdsOff() {
    // The viewers check this saved value themselves, and it outlasts the run; the two flags only
    // stop calls made through this handler.
    Preferences::setInt("AdsSwitchedOff", 1);
    HasBannerAds = false;
    HasInterstitialAds = false;
    if (::BannerAdViewer* v = BannerAdViewer.get()) {
        // The load routine and a pending reload would otherwise bring the view back.
        v->StopLoading();
        v->DestroyAd();
        // The main network's DestroyAd leaves IsShowing alone, so without this line
        // IsBannerAdShowing would go on answering true.
        v->IsShowing = false;
    }
}

void AdsHandler::LoadBannerAd() {
    // IsInitialized is not tested, since the main network's load routine waits for it.
    if (!HasBannerAds) return;
    if (::BannerAdViewer* v = BannerAdViewer.get()) v->ReloadAd();
}

void AdsHandler::LoadInterstitialAd() {
    if (!HasInterstitialAds || !IsInitialized) return;
    if (::InterstitialAdViewer* v = InterstitialAdViewer.get()) v->LoadInterstitialAd();
}

ENGINE_COMPONENT(AdsHandler, "AdsHandler") {
    t.field("IsChildDirected", &AdsHandler::IsChildDirected);
    t.field("HasBannerAds", &AdsHandler::HasBannerAds);
    t.field("ShowBannerAtStart", &AdsHandler::ShowBannerAtStart);
    t.field("BannerAdViewer", &AdsHandler::BannerAdViewer);
    t.field("HasInterstitialAds", &AdsHandler::HasInterstitialAds);
    t.field("TimeBetweenInterstitialAdInSecs", &AdsHandler::TimeBetweenInterstitialAdInSecs);
    t.field("InterstitialAdViewer", &AdsHandler::InterstitialAdViewer);
    t.op("ShowBannerAd", &AdsHandler::ShowBannerAd);
    t.op("HideBannerAd", &AdsHandler::HideBannerAd);
    t.op("ShowInterstitialAd", &AdsHandler::ShowInterstitialAd);
    t.op("SwitchAdsOff", &AdsHandler::SwitchAdsOff);
    t.op("LoadBannerAd", &AdsHandler::LoadBannerAd);
    t.op("LoadInterstitialAd", &AdsHandler::LoadInterstitialAd);
}
