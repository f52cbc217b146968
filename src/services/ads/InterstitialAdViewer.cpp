/*
 * Runs full-screen ads: interstitials for two networks and rewarded ads for the main one. In the
 * main network's viewers a load state steers each call: a load enters Loading, waits, asks the
 * network, and OnLoaded moves it to Loaded or Failed. A failure leads to a delayed retry, and
 * closing an ad starts the next load. The regional viewer holds no ad object and follows the
 * network's events through a subscription kept while it is enabled. Both interstitial viewers also
 * keep a minimum time between ads, read from the ads handler.
 */
#include "services/ads/InterstitialAdViewer.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/TextFormat.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "foundation/Extensions.hpp"
#include "services/ads/AdsHandler.hpp"

using namespace engine;
namespace ads = engine::MainAdNetwork;

namespace {
// Read at each use, so a changed setting counts from the next request. Without a handler it falls
// back to 90, the handler's own default.
float spacing() {
    AdsHandler* h = AdsHandler::Instance();
    return h ? h->TimeBetweenInterstitialAdInSecs : 90.f;
}
std::string tooSoon(float elapsed, float limit) {
    return "Interstitial Ad is NOT shown as time passed since last ad is only " + text::number(elapsed) +
           " secs < " + text::number(limit) + " secs";
}
// Back-off after n consecutive failures: base up to the 5th, then 10 s more per failure; -999 after the 20th.
float backOff(float base, int n, const char* prefix) {
    // The negative result is a stop signal: both delayed loaders return at once when delay < 0.
    // The state stays Failed, from which a later show request still asks for a load.
    if (n > 20) {
        log::info(std::string(prefix) + "Ad has failed " + std::to_string(n) +
                  " times. Ad Failed Retry Delay is set to -999f so that it will never be called again");
        return -999.f;
    }
    if (n <= MainNetworkInterstitialAdViewer::MAX_AD_FAILED_RETRY_COUNT) return base;
    // The 6th failure in a row gives base + 10 seconds, the 10th base + 50 and the 20th base +
    // 150. The literal 5 has to agree with MAX_AD_FAILED_RETRY_COUNT, or the first increase would
    // not be 10.
    float delay = base + static_cast<float>(n - 5) * 10.f;
    log::info(std::string(prefix) + "Ad Failed Retry Delay is increased to " + text::number(delay) +
              " secs as ad has failed consequently " + std::to_string(n) + " times");
    return delay;
}
}  // namespace

// Starts the spacing clock at creation, so the main network's viewer shows nothing until one full
// spacing has passed. Woken at 10 s with a spacing of 90 s, it can show its first ad at 100 s.
void InterstitialAdViewer::awake() { LastInterstitialShownTime = Time::time(); }

// ---- main network interstitial

void MainNetworkInterstitialAdViewer::LoadInterstitialAd() {
    // Loaded does not stop this overload, unlike the one that takes a delay: the ad in hand is
    // destroyed and replaced after the wait.
    if (_adLoadState == AdLoadState::Loading || AdsHandler::AdsSwitchedOff()) return;
    // Returns before the state changes. If Loading were set first, an offline call would leave it
    // there and block later loads.
    if (!AdsHandler::IsNetworkReachable()) return;
    log::info("Loading the interstitial ad.");
    _adLoadState = AdLoadState::Loading;
    startRoutine(_LoadInterstitialAd(2.f));
}

void MainNetworkInterstitialAdViewer::LoadInterstitialAd(float delay) {
    // Entry for the retries and for the load after an ad closes. An ad already loaded is kept, and
    // a negative delay from the back-off ends the chain.
    if (_adLoadState == AdLoadState::Loading || _adLoadState == AdLoadState::Loaded || delay < 0) return;
    if (AdsHandler::AdsSwitchedOff()) return;
    log::info("Loading the interstitial ad.");
    // Set before the routine starts, so a second call during the wait is turned away.
    _adLoadState = AdLoadState::Loading;
    startRoutine(_LoadInterstitialAd(delay));
}

Routine MainNetworkInterstitialAdViewer::_LoadInterstitialAd(float delay) {
    co_await WaitForSeconds(delay);
    // The old ad goes only after the wait, just before its successor is requested.
    if (_interstitialAd) {
        _interstitialAd->destroy();
        _interstitialAd.reset();
    }
    // Ads may have been switched off during the wait. The state must leave Loading here, since no
    // callback will follow to change it.
    if (AdsHandler::AdsSwitchedOff()) {
        _adLoadState = AdLoadState::None;
        co_return;
    }
    // The network may answer after this viewer is gone, so the callback goes through a Ref and
    // drops the result if get() finds nothing.
    Ref<MainNetworkInterstitialAdViewer> self(this);
    ads::loadInterstitial(_useInterstitialTestId ? ads::kInterstitialTestUnitId : _interstitialADUnitId,
                          [self](std::shared_ptr<ads::FullScreenAd> ad, const std::string& error) {
                              if (auto* me = self.get()) me->OnLoaded(std::move(ad), error);
                          });
}

void MainNetworkInterstitialAdViewer::OnLoaded(std::shared_ptr<ads::FullScreenAd> ad,
                                               const std::string& error) {
    if (!ad || !error.empty()) {
        // The state must change before the retry below, because the delayed overload refuses to
        // run while it is Loading. The counter also goes up first, so that the delay includes this
        // failure.
        _adLoadState = AdLoadState::Failed;
        ++_adFailedRetryCounter;
        log::error("Interstitial ad failed to load an ad with error : " + error);
        LoadInterstitialAd(GetDelayForReloadingAfterFail());
        return;
    }
    _adLoadState = AdLoadState::Loaded;
    // Only failures in a row count, so a success brings the next delay back to the base.
    _adFailedRetryCounter = 0;
    log::info("Interstitial ad loaded with response : house interstitial");
    _interstitialAd = ad;
    // The callbacks are stored on the ad, so they capture the viewer's Ref and not the shared
    // pointer to the ad, which would keep the ad alive through itself.
    Ref<MainNetworkInterstitialAdViewer> self(this);
    ad->onPaid = [](int64_t value, const std::string& currency) {
        log::info("Interstitial ad paid " + text::number(value) + " " + currency + ".");
    };
    ad->onImpression = [] { log::info("Interstitial ad recorded an impression."); };
    ad->onClick = [] { log::info("Interstitial ad was clicked."); };
    ad->onOpened = [] { log::info("Interstitial ad full screen content opened."); };
    ad->onClosed = [self] {
        log::info("Interstitial ad full screen content closed.");
        MainNetworkInterstitialAdViewer* me = self.get();
        if (!me) return;
        // Has to come before the load below: the delayed overload does nothing while the state is
        // still Loaded.
        me->_adLoadState = AdLoadState::None;
        log::info("Interstitial Ad full screen content closed.");
        me->LoadInterstitialAd(5.f);
    };
    ad->onFailedToOpen = [self](const std::string& e) {
        log::error("Interstitial ad failed to open full screen content with error : " + e);
        MainNetworkInterstitialAdViewer* me = self.get();
        if (!me) return;
        me->_adLoadState = AdLoadState::Failed;
        // Shares the counter with load failures. The load that produced this ad reset it to 0, so
        // a first failure to open makes it 1 and waits the base delay.
        ++me->_adFailedRetryCounter;
        log::error("Interstitial ad failed to load an ad with error : " + e);
        me->LoadInterstitialAd(me->GetDelayForReloadingAfterFail());
    };
}

float MainNetworkInterstitialAdViewer::GetDelayForReloadingAfterFail() {
    return backOff(AD_FAILED_RETRY_DELAY, _adFailedRetryCounter, "");
}

void MainNetworkInterstitialAdViewer::ShowInterstitialAd() {
    log::info("Inside ShowInterstitialAd");
    // A request that finds no ad is dropped, not queued: None and Failed start a load, but the ad
    // is not shown when it arrives.
    switch (_adLoadState) {
        case AdLoadState::None:
        case AdLoadState::Failed:
            log::warning("Interstitial ad is not loaded yet. Loading Now!!");
            LoadInterstitialAd();
            return;
        case AdLoadState::Loading:
            log::warning("Interstitial ad is not ready yet.");
            return;
        default:
            break;
    }
    const float now = Time::time();
    const float e = now - LastInterstitialShownTime;
    // With a spacing of 90, a request 60 s after the last ad is refused and one at exactly 90 s
    // passes. A refusal leaves the clock and the loaded ad as they are.
    if (e < spacing()) {
        log::warning(tooSoon(e, spacing()));
        return;
    }
    // The state alone is not enough: the ad object is asked too whether it can still be shown.
    if (!_interstitialAd || !_interstitialAd->canShow()) {
        log::warning("Interstitial ad is not ready yet.");
        return;
    }
    log::info("Showing interstitial ad.");
    // Stamped only when an ad is really requested, so refused calls do not push the next one back.
    LastInterstitialShownTime = now;
    _interstitialAd->show();
}

// ---- regional network interstitial

void RegionalNetworkInterstitialAdViewer::onEnable() {
    // Each enable makes a fresh subscription that onDisable ends. The callbacks that touch the
    // viewer use a Ref, in case one runs after it is destroyed.
    Ref<RegionalNetworkInterstitialAdViewer> self(this);
    engine::RegionalAdNetwork::Listener l;
    l.initializationCompleted = [self] {
        log::info("Regional network initialization completed.");
        if (auto* me = self.get()) me->IsInitialized = true;
    };
    l.ready = [self] {
        if (auto* me = self.get()) me->_interstitialAdLoadState = AdLoadState::Loaded;
    };
    l.loadFailed = [self](const std::string& error) {
        log::warning("Regional interstitial failed to load: " + error);
        // Only records the failure, with no retry scheduled. ShowInterstitialAd asks for a new
        // load when it finds nothing ready.
        if (auto* me = self.get()) me->_interstitialAdLoadState = AdLoadState::Failed;
    };
    l.opened = [self] {
        if (auto* me = self.get()) me->_interstitialAdLoadState = AdLoadState::Showing;
    };
    l.closed = [self] {
        auto* me = self.get();
        if (!me) return;
        log::info("State before : " + std::to_string(static_cast<int>(me->_interstitialAdLoadState)));
        me->_interstitialAdLoadState = AdLoadState::None;
        log::info("State after : " + std::to_string(static_cast<int>(me->_interstitialAdLoadState)));
        // Asks for the next ad at once, where the main network's viewer waits 5 seconds.
        me->LoadInterstitialAd();
    };
    l.impressionData = [](const std::string& data) {
        log::info("Regional network impression data received.");
        log::info("Impression data : " + data);
    };
    subscription_ = engine::RegionalAdNetwork::subscribe(std::move(l));
}

void RegionalNetworkInterstitialAdViewer::onDisable() {
    if (subscription_) engine::RegionalAdNetwork::unsubscribe(subscription_);
    // 0 means no subscription, so a second disable has nothing to remove.
    subscription_ = 0;
}

void RegionalNetworkInterstitialAdViewer::onApplicationPause(bool paused) {
    log::info(std::string("Regional network paused : ") + (paused ? "True" : "False"));
    engine::RegionalAdNetwork::setPaused(paused);
}

void RegionalNetworkInterstitialAdViewer::InitializeRegionalNetwork() {
    if (_appKey.empty()) {
        log::error("App key should not be null");
        return;
    }
    // Only starts the work. IsInitialized turns true later, in the initializationCompleted
    // callback, so the viewer has to be subscribed by then.
    engine::RegionalAdNetwork::init(_appKey);
    log::info("Regional network initialization started.");
}

void RegionalNetworkInterstitialAdViewer::LoadInterstitialAd() {
    if (AdsHandler::AdsSwitchedOff()) return;
    engine::RegionalAdNetwork::loadInterstitial();
    log::info("Regional interstitial load requested.");
}

bool RegionalNetworkInterstitialAdViewer::IsInterstitialReady() const {
    return engine::RegionalAdNetwork::isInterstitialReady();
}

void RegionalNetworkInterstitialAdViewer::ShowInterstitialAd() {
    const float now = Time::time();
    // The clock here is this class's own _lastInterstitialShownTime, not the base class's
    // LastInterstitialShownTime.
    const float e = now - _lastInterstitialShownTime;
    if (e < spacing()) {
        log::warning(tooSoon(e, spacing()));
        return;
    }
    // Readiness comes from the network itself, not from _interstitialAdLoadState.
    if (IsInterstitialReady()) {
        _lastInterstitialShownTime = now;
        engine::RegionalAdNetwork::showInterstitial();
        log::info("Regional interstitial shown.");
    } else {
        log::info("Interstitial was not ready");
        // This load serves a later request. The clock is not stamped on this path, so that request
        // is not held back by the spacing.
        LoadInterstitialAd();
    }
}

void RegionalNetworkInterstitialAdViewer::LoadBannerAd() {
    log::info("Regional banner (320 x 50, top) requested.");
}
void RegionalNetworkInterstitialAdViewer::ShowBannerAd() {}
void RegionalNetworkInterstitialAdViewer::HideBannerAd() {}
void RegionalNetworkInterstitialAdViewer::DestroyBannerAd() {}

// ---- rewarded

void RewardedAdViewer::start() {
    Ref<RewardedAdViewer> self(this);
    // The Ref is a parameter and not a capture on purpose: a coroutine copies its parameters into
    // its own frame, while captures live in the lambda object, a temporary that is gone once this
    // statement ends.
    startRoutine([](Ref<RewardedAdViewer> me) -> Routine {
        while (!(AdsHandler::Instance() && AdsHandler::Instance()->IsInitialized)) co_await nextFrame();
        if (auto* r = me.get()) r->LoadRewardedAd();
    }(self));
}

void RewardedAdViewer::LoadRewardedAd(float delay) {
    // Loaded does not stop a rewarded load, so a call made then replaces the ad in hand.
    if (adLoadState == AdLoadState::Loading || delay < 0 || AdsHandler::AdsSwitchedOff()) return;
    // Retries pass through here too. When offline, the chain ends with the state unchanged, and
    // ShowRewardedAd can start it again from None or Failed.
    if (!AdsHandler::IsNetworkReachable()) return;
    log::info("Loading the rewarded ad.");
    adLoadState = AdLoadState::Loading;
    startRoutine(LoadRoutine(delay));
}

Routine RewardedAdViewer::LoadRoutine(float delay) {
    co_await WaitForSeconds(delay);
    if (rewardedAd) {
        rewardedAd->destroy();
        rewardedAd.reset();
    }
    Ref<RewardedAdViewer> self(this);
    ads::loadRewarded(useTestAd ? ads::kRewardedTestUnitId : _adUnitId,
                      [self](std::shared_ptr<ads::FullScreenAd> ad, const std::string& error) {
                          if (auto* me = self.get()) me->OnLoaded(std::move(ad), error);
                      });
}

void RewardedAdViewer::OnLoaded(std::shared_ptr<ads::FullScreenAd> ad, const std::string& error) {
    if (!ad || !error.empty()) {
        // Must leave Loading before the retry below, which would otherwise return at its first
        // check.
        adLoadState = AdLoadState::Failed;
        ++adFailedRetryCounter;
        log::error("Rewarded ad failed to load an ad with error : " + error);
        LoadRewardedAd(GetDelayForReloadingAfterFail());
        return;
    }
    adLoadState = AdLoadState::Loaded;
    adFailedRetryCounter = 0;
    log::info("Rewarded ad loaded with response : house rewarded");
    rewardedAd = ad;
    // As with interstitials, the ad's callbacks hold a Ref to the viewer, so an event that comes
    // after the viewer is gone is only logged.
    Ref<RewardedAdViewer> self(this);
    ad->onPaid = [](int64_t value, const std::string& currency) {
        log::info("Rewarded ad paid " + text::number(value) + " " + currency + ".");
    };
    ad->onImpression = [] { log::info("Rewarded ad recorded an impression."); };
    ad->onClick = [] { log::info("Rewarded ad was clicked."); };
    ad->onOpened = [] { log::info("Rewarded ad full screen content opened."); };
    ad->onClosed = [self] {
        log::info("Rewarded ad full screen content closed.");
        RewardedAdViewer* me = self.get();
        if (!me) return;
        // From None, a show request made before the next load begins starts one itself.
        me->adLoadState = AdLoadState::None;
        log::info("Rewarded Ad full screen content closed.");
        me->LoadRewardedAd();
    };
    ad->onFailedToOpen = [self](const std::string& e) {
        log::error("Rewarded ad failed to open full screen content with error : " + e);
        RewardedAdViewer* me = self.get();
        if (!me) return;
        me->adLoadState = AdLoadState::Failed;
        ++me->adFailedRetryCounter;
        me->LoadRewardedAd(me->GetDelayForReloadingAfterFail());
    };
    ad->onReward = [self](const std::string& type, double amount) {
        log::info("User has earned the reward. Reward type : " + type +
                  " Reward amount : " + text::number(amount));
        // The reward hangs on this event alone; closing the ad does not grant it. Type and amount
        // are only logged, and listeners get a signal without values.
        if (auto* me = self.get()) me->OnRewardEarned.invoke();
    };
}

float RewardedAdViewer::GetDelayForReloadingAfterFail() {
    // The base delay is a registered field here, where the interstitial viewer uses a constant.
    return backOff(adFailedRetryDelay, adFailedRetryCounter, "Reward ");
}

// True means that show() was called, not that a reward was earned. False from None or Failed also
// asks for a load, so a later call may succeed. No minimum time between ads applies.
bool RewardedAdViewer::ShowRewardedAd() {
    log::info("Inside ShowRewardedAd");
    if (adLoadState == AdLoadState::None || adLoadState == AdLoadState::Failed) {
        log::warning("Rewarded ad is not loaded yet. Loading Now!!");
        LoadRewardedAd();
        return false;
    }
    if (adLoadState == AdLoadState::Loading || !rewardedAd || !rewardedAd->canShow()) {
        log::warning("Rewarded ad is not ready yet.");
        return false;
    }
    log::info("Showing rewarded ad.");
    rewardedAd->show();
    return true;
}

ENGINE_COMPONENT(InterstitialAdViewer, "InterstitialAdViewer") {
    t.field("LastInterstitialShownTime", &InterstitialAdViewer::LastInterstitialShownTime);
}
ENGINE_COMPONENT(MainNetworkInterstitialAdViewer, "MainNetworkInterstitialAdViewer") {
    t.base<InterstitialAdViewer>();
    t.field("_useInterstitialTestId", &MainNetworkInterstitialAdViewer::_useInterstitialTestId);
    t.field("_interstitialADUnitId", &MainNetworkInterstitialAdViewer::_interstitialADUnitId);
    t.op("ShowInterstitialAd", static_cast<void (MainNetworkInterstitialAdViewer::*)()>(
                                   &MainNetworkInterstitialAdViewer::ShowInterstitialAd));
}
ENGINE_COMPONENT(RegionalNetworkInterstitialAdViewer, "RegionalNetworkInterstitialAdViewer") {
    t.base<InterstitialAdViewer>();
    t.field("_appKey", &RegionalNetworkInterstitialAdViewer::_appKey);
}
ENGINE_COMPONENT(RewardedAdViewer, "RewardedAdViewer") {
    t.field("useTestAd", &RewardedAdViewer::useTestAd);
    t.field("_adUnitId", &RewardedAdViewer::_adUnitId);
    t.field("adFailedRetryDelay", &RewardedAdViewer::adFailedRetryDelay);
    t.field("maxAdFailedRetryCount", &RewardedAdViewer::maxAdFailedRetryCount);
    t.field("OnRewardEarned", &RewardedAdViewer::OnRewardEarned);
    t.op("ShowRewardedAd", &RewardedAdViewer::ShowRewardedAd);
    // LoadRewardedAd is overloaded, so the cast picks the version without a delay.
    t.op("LoadRewardedAd", static_cast<void (RewardedAdViewer::*)()>(&RewardedAdViewer::LoadRewardedAd));
}
