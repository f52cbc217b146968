#pragma once
// An ads service with the main network's viewers on one object, made ready by hand, for viewer tests.
#include "engine/core/Screen.hpp"
#include "engine/platform/AdNetworks.hpp"
#include "engine/platform/Reachability.hpp"
#include "engine/platform/ServiceOverlay.hpp"
#include "services/ServicesTestSupport.hpp"
#include "services/ads/AdsHandler.hpp"
#include "services/ads/BannerAdViewer.hpp"
#include "services/ads/InterstitialAdViewer.hpp"

class AdsTest : public ServicesTest {
  protected:
    AdsHandler* ads = nullptr;
    MainNetworkBannerAdViewer* banner = nullptr;
    MainNetworkInterstitialAdViewer* interstitial = nullptr;

    void makeAds(bool showBannerAtStart = false) {
        engine::Object* o = engine::Object::create("Services");
        // These flags are set before the first frame, in which the handler may still turn them off
        // if the stored preference says so.
        ads = o->addComponent<AdsHandler>();
        ads->HasBannerAds = true;
        ads->HasInterstitialAds = true;
        ads->ShowBannerAtStart = showBannerAtStart;
        banner = o->addComponent<MainNetworkBannerAdViewer>();
        interstitial = o->addComponent<MainNetworkInterstitialAdViewer>();
        frames(1);
    }
    // What the main network's module does once the network is up.
    void networksUp() {
        ads->IsInitialized = true;
        // The banner is started before the service is given it as its viewer.
        banner->StartLoadingAndShowAd();
        ads->BannerAdViewer = banner;
        interstitial->LoadInterstitialAd();
        ads->InterstitialAdViewer = interstitial;
    }
    static int count(const char* call) { return engine::ServiceStandIn::count(call); }
    static std::vector<double> callTimes(const char* call) {
        std::vector<double> out;
        for (const auto& c : engine::ServiceStandIn::callsOf(call)) out.push_back(c.time);
        return out;
    }
    static int logged(const engine::log::Capture& cap, const std::string& text) {
        int n = 0;
        // Adds 1 for each line that holds the text, however often the text occurs within that
        // line.
        for (const auto& l : cap.lines()) n += l.text.find(text) != std::string::npos;
        return n;
    }
};
