/*
 * Drives the main network's banner through creation, loading and retry. A load request starts a
 * routine that waits for the ads handler and the internet, creates the view if there is none and
 * loads into it; a failed load schedules another request. The routine and the pending retry each
 * have a handle, so ReloadAd can cancel what is waiting before it starts again. The ads-off
 * preference is read again before creating and before loading, because it can change during a
 * wait.
 */
#include "services/ads/BannerAdViewer.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "services/ads/AdsHandler.hpp"

using namespace engine;
namespace ads = engine::MainAdNetwork;

namespace {
bool networksUp() {
    AdsHandler* h = AdsHandler::Instance();
    return h && h->IsInitialized;
}
}  // namespace

ads::AdSize MainNetworkBannerAdViewer::RequestedSize() const {
    switch (_bannerAdSize) {
        case BannerAdSizeEnum::MediumRectangle:
            return ads::AdSize::MediumRectangle();
        case BannerAdSizeEnum::LeaderBoard:
            return ads::AdSize::LeaderBoard();
        case BannerAdSizeEnum::AdaptiveBanner:
            // The custom width counts for the adaptive size alone; with the flag false,
            // _bannerAdWidth is ignored.
            return _bannerAdCustomWidth ? ads::AdSize::Adaptive(_bannerAdWidth)
                                        : ads::AdSize::FullWidthAdaptive();
        default:
            return ads::AdSize::Banner();
    }
}

void MainNetworkBannerAdViewer::StartLoadingAndShowAd() {
    if (AdsHandler::AdsSwitchedOff()) return;
    // The view has to exist before SetAdVisibility below, which does nothing without one. The ad
    // itself may arrive much later, when the load routine has finished waiting.
    _CreateBannerView();
    ReloadAd();
    AdsHandler* h = AdsHandler::Instance();
    SetAdVisibility(h && h->ShowBannerAtStart);
}

void MainNetworkBannerAdViewer::_CreateBannerView() {
    if (AdsHandler::AdsSwitchedOff()) return;
    log::info("Creating banner view");
    // An earlier view is destroyed first, so the viewer holds one banner at a time.
    DestroyAd();
    _bannerView = ads::BannerView::create(_useBannerTestId ? ads::kBannerTestUnitId : _bannerADUnitId,
                                          RequestedSize(), BannerAdPosition);
    // The callbacks belong to the view, not to this component, so each new view needs them
    // attached again.
    ListenToAdEvents();
}

void MainNetworkBannerAdViewer::ListenToAdEvents() {
    // A callback may run after this component is gone, so those that need it capture a Ref and
    // test get() rather than capture this.
    Ref<MainNetworkBannerAdViewer> self(this);
    ads::BannerView& v = *_bannerView;
    v.onLoaded = [](const std::string& response) {
        log::info("Banner view loaded an ad with response : " + response);
    };
    v.onFailed = [self](const std::string& error) {
        log::error("Banner view failed to load an ad with error : " + error);
        if (MainNetworkBannerAdViewer* me = self.get())
            me->_reload = me->invoke(
                [self] {
                    if (auto* m = self.get()) {
                        // Cleared before ReloadAd, whose first step is StopLoading: that would
                        // otherwise try to stop the very call that is running.
                        m->_reload = {};
                        m->ReloadAd();
                    }
                },
                RELOAD_DELAY);
    };
    v.onPaid = [](int64_t value, const std::string& currency) {
        log::info("Banner view paid " + text::number(value) + " " + currency + ".");
    };
    v.onImpression = [] { log::info("Banner view recorded an impression."); };
    v.onClick = [] { log::info("Banner view was clicked."); };
    v.onOpened = [] { log::info("Banner view full screen content opened."); };
    v.onClosed = [] { log::info("Banner view full screen content closed."); };
}

// Waits frame by frame, first for the handler and then for a connection, so StopLoading can end it
// during either wait.
Routine MainNetworkBannerAdViewer::LoadAdRoutine() {
    while (!networksUp()) co_await nextFrame();
    log::info("Main ad network is initialized.");
    log::info("Checking internet connection...");
    while (!AdsHandler::IsNetworkReachable()) co_await nextFrame();
    log::info("Internet connection reachable.");
    _LoadAd();
}

void MainNetworkBannerAdViewer::_LoadAd() {
    _adLoadRoutine = {};
    // This check must come before the view is created: with ads off _CreateBannerView returns
    // without a view, and the load() below would go through a null pointer.
    if (AdsHandler::AdsSwitchedOff()) return;
    // DestroyAd may have run while the routine was waiting, so the view is created again if
    // needed.
    if (!_bannerView) _CreateBannerView();
    log::info("Loading banner ad...");
    _bannerView->load();
}

void MainNetworkBannerAdViewer::ReloadAd() {
    // Comes before the ads-off check so that waiting work is cancelled even when no new load may
    // start.
    StopLoading();
    if (AdsHandler::AdsSwitchedOff()) return;
    _adLoadRoutine = startRoutine(LoadAdRoutine());
}

void MainNetworkBannerAdViewer::StopLoading() {
    // The handle may belong to a routine that has already ended, so only a running one is stopped.
    if (_adLoadRoutine.isRunning()) stopRoutine(_adLoadRoutine);
    _adLoadRoutine = {};
    if (_reload.isRunning()) stopRoutine(_reload);
    _reload = {};
}

void MainNetworkBannerAdViewer::SetAdVisibility(bool visible) {
    if (!_bannerView) return;
    if (visible)
        _bannerView->show();
    else
        _bannerView->hide();
    // Records what was asked for, not whether an ad has loaded. Without a view the early return
    // leaves the old value.
    IsShowing = visible;
}

void MainNetworkBannerAdViewer::DestroyAd() {
    if (!_bannerView) return;
    log::info("Destroying banner ad.");
    _bannerView->destroy();
    _bannerView.reset();
}

float MainNetworkBannerAdViewer::GetWidthInPixels() {
    return _bannerView ? _bannerView->widthInPixels() : 0.f;
}
float MainNetworkBannerAdViewer::GetHeightInPixels() {
    return _bannerView ? _bannerView->heightInPixels() : 0.f;
}

// The numbers repeat the enum's own values, gaps included: 2 is MediumRectangle, and 1 and 3 have
// no name.
[[maybe_unused]] static const bool kSizeEnum = registerEnum<BannerAdSizeEnum>(
    {{"Banner", 0}, {"MediumRectangle", 2}, {"LeaderBoard", 4}, {"AdaptiveBanner", 5}});
[[maybe_unused]] static const bool kPositionEnum = registerEnum<ads::AdPosition>({{"Top", 0},
                                                                                  {"Bottom", 1},
                                                                                  {"TopLeft", 2},
                                                                                  {"TopRight", 3},
                                                                                  {"BottomLeft", 4},
                                                                                  {"BottomRight", 5},
                                                                                  {"Center", 6}});
[[maybe_unused]] static const bool kStateEnum =
    registerEnum<AdLoadState>({{"None", 0}, {"Loading", 1}, {"Loaded", 2}, {"Failed", 3}, {"Showing", 4}});

ENGINE_COMPONENT(BannerAdViewer, "BannerAdViewer") { t.field("IsShowing", &BannerAdViewer::IsShowing); }
ENGINE_COMPONENT(MainNetworkBannerAdViewer, "MainNetworkBannerAdViewer") {
    t.base<BannerAdViewer>();
    t.field("_useBannerTestId", &MainNetworkBannerAdViewer::_useBannerTestId);
    t.field("_bannerADUnitId", &MainNetworkBannerAdViewer::_bannerADUnitId);
    t.field("BannerAdPosition", &MainNetworkBannerAdViewer::BannerAdPosition);
    t.field("_bannerAdSize", &MainNetworkBannerAdViewer::_bannerAdSize);
    t.field("_bannerAdCustomWidth", &MainNetworkBannerAdViewer::_bannerAdCustomWidth);
    t.field("_bannerAdWidth", &MainNetworkBannerAdViewer::_bannerAdWidth);
    t.op("ReloadAd", &MainNetworkBannerAdViewer::ReloadAd);
    t.op("DestroyAd", &MainNetworkBannerAdViewer::DestroyAd);
}
ENGINE_COMPONENT(RegionalNetworkBannerAdViewer, "RegionalNetworkBannerAdViewer") { t.base<BannerAdViewer>(); }
