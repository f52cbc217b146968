/*
 * Three start-up modules run here: the consent form, the main ad network and the regional ad
 * network. The region decides which network starts; a module turned off by region reports success
 * at once, so that start-up can go on. Outside the region, the main network needs the consent
 * module to have finished first and reads its CanRequestAds result. Each module starts a routine
 * that polls once a frame until a callback or viewer reports readiness or the time limit passes.
 * On success the network modules hand their ad viewers to AdsHandler, which holds the switches for
 * banners and interstitials.
 */
#include "services/consent/ConsentModules.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/AdNetworks.hpp"
#include "engine/platform/Consent.hpp"
#include "engine/platform/Preferences.hpp"
#include "foundation/PluginManager.hpp"
#include "services/ads/AdsHandler.hpp"
#include "services/ads/BannerAdViewer.hpp"
#include "services/ads/InterstitialAdViewer.hpp"
#include "services/consent/PrivacyOptionsButton.hpp"

using namespace engine;

namespace {
std::string yesNo(bool b) { return b ? "True" : "False"; }
}  // namespace

// ---- consent

void ConsentFormInitializer::SetIsConsentShown(int v) {
    _isConsentShown = v;
    Preferences::setInt(IS_CONSENT_SHOWN_KEY, v);
}

// In the turned-off region success is reported without setting the initialized flag. The main
// network's module tests the region before it asks for consent, so it does not depend on the flag
// there.
void ConsentFormInitializer::Initialize(Action onSuccess, Action onFailure) {
    _startTime = Time::time();
    if (PluginManager::CountryIsRussia()) {
        if (onSuccess) onSuccess();
        log::info("Consent form is turned off in this region.");
        return;
    }
    startRoutine(InitializeRoutine(std::move(onSuccess), std::move(onFailure)));
}

Routine ConsentFormInitializer::InitializeRoutine(Action onSuccess, Action onFailure) {
    // Each attempt starts again from the info request; answers meant for an earlier one are ignored.
    ++attempt_;
    _isConsentShown = 0;
    formError_.clear();
    ConsentStart();
    while (_isConsentShown != 1 && Time::time() - _startTime <= TimeoutInSeconds()) co_await nextFrame();
    if (_isConsentShown != 1) {
        // Moving the attempt number on makes callbacks of this attempt fail their comparison, so a
        // late answer cannot alter the state after the failure was reported.
        ++attempt_;
        const bool timedOut = Time::time() - _startTime > TimeoutInSeconds();
        OnFailure(std::string("Consent Info failed to initialize. Reason: ") +
                      (timedOut ? "Timeout" : "Internal Error"),
                  onFailure);
        co_return;
    }
    // A parent may take as long as they like on the form; a form error ends this attempt.
    while (!IsInitialized()) {
        // OnFormEnded leaves its error here for the routine to pick up on a later frame; an empty
        // text means no error so far.
        if (!formError_.empty()) {
            ++attempt_;
            OnFailure("Consent Info failed to initialize. Reason: " + formError_, onFailure);
            co_return;
        }
        co_await nextFrame();
    }
    // The caller's callback is wrapped so that it runs before the log line, and an empty one is
    // allowed.
    OnSuccess([onSuccess] {
        if (onSuccess) onSuccess();
        log::info("Consent Info initialized successfully.");
    });
}

void ConsentFormInitializer::ConsentStart() {
    Ref<ConsentFormInitializer> self(this);
    // The number is copied into the callback, which acts only if the component still exists and
    // the attempt is still the current one.
    const int attempt = attempt_;
    // The peer is told the user is not under the age of consent; every ad request is child-directed.
    Consent::requestInfoUpdate(false, [self, attempt](const std::string& error) {
        if (auto* me = self.get(); me && me->attempt_ == attempt) me->OnConsentInfoUpdated(error);
    });
}

void ConsentFormInitializer::OnConsentInfoUpdated(const std::string& error) {
    log::info("OnConsentInfoUpdated");
    if (!error.empty()) {
        log::error(error);
        // Returning here leaves _isConsentShown at 0, so the routine keeps waiting and reports the
        // failure when its time limit passes.
        return;
    }
    Ref<ConsentFormInitializer> self(this);
    const int attempt = attempt_;
    Consent::loadAndShowFormIfRequired([self, attempt](const std::string& formError) {
        if (auto* me = self.get(); me && me->attempt_ == attempt) me->OnFormEnded(formError);
    });
    log::info("OnConsentInfoUpdated 2 : " + yesNo(Consent::canRequestAds()));
    log::info(std::string("Status 2 : ") + Consent::toString(Consent::status()));
    // Ends the timed wait in InitializeRoutine; from then on it waits for the form's result
    // without a time limit.
    SetIsConsentShown(1);
}

void ConsentFormInitializer::OnFormEnded(const std::string& error) {
    log::info("Load and Show ConsentForm");
    if (!error.empty()) {
        log::error(error);
        formError_ = error;
        return;
    }
    log::info("OnConsentInfoUpdated 1 : " + yesNo(Consent::canRequestAds()));
    log::info(std::string("Status 1 : ") + Consent::toString(Consent::status()));
    // Set before the initialized flag, because the main network reads CanRequestAds as soon as it
    // sees the consent module initialized.
    CanRequestAds = Consent::canRequestAds();
    SetInitialized(true);
    if (auto* button = World::get().findFirst<PrivacyOptionsButton>(true)) button->RefreshInteractable();
}

// ---- main network

void MainNetworkInitializer::Initialize(Action onSuccess, Action onFailure) {
    _startTime = Time::time();
    // Read at each start; without an AdsHandler the previous value stays.
    if (AdsHandler* h = AdsHandler::Instance()) _isChildDirected = h->IsChildDirected;
    if (PluginManager::CountryIsRussia()) {
        if (onSuccess) onSuccess();
        log::info("Main ad network is turned off in this region.");
        return;
    }
    ConsentFormInitializer* consent = ConsentFormInitializer::Instance();
    if (!consent || !consent->IsInitialized()) {
        OnFailure("Consent form not Initialized.", onFailure);
        return;
    }
    if (!consent->CanRequestAds) {
        if (onSuccess) onSuccess();
        log::info("Main ad network not started: consent does not allow ad requests.");
        return;
    }
    if (starting_) return;  // a late start while one is under way
    startRoutine(InitializeRoutine(std::move(onSuccess), std::move(onFailure)));
}

Routine MainNetworkInitializer::InitializeRoutine(Action onSuccess, Action onFailure) {
    starting_ = true;
    InitializeMainNetwork();
    while (!IsInitialized() && Time::time() - _startTime <= TimeoutInSeconds()) co_await nextFrame();
    // Cleared before the outcome is reported, so a callback that calls Initialize again is not
    // turned away as a start already under way.
    starting_ = false;
    if (IsInitialized())
        OnSuccess(onSuccess);
    else
        OnFailure(Time::time() - _startTime > TimeoutInSeconds() ? "Timeout" : "Internal Error", onFailure);
}

void MainNetworkInitializer::InitializeMainNetwork() {
    log::info("Initializing the main ad network.");
    // Both settings are made before start, so they are in place when the network comes up.
    MainAdNetwork::setRaiseAdEventsOnMainThread(true);
    if (_isChildDirected) MainAdNetwork::setRequestConfiguration(true);
    Ref<MainNetworkInitializer> self(this);
    MainAdNetwork::start([self](const std::vector<MainAdNetwork::AdapterStatus>& adapters) {
        log::info("Main ad network initialization status received.");
        for (const auto& a : adapters)
            log::info("Adapter: " + a.name + (a.ready ? " is initialized." : " not ready."));
        // The module counts as initialized once the network answers, even if some adapters are
        // listed as not ready.
        if (auto* me = self.get()) me->SetInitialized(true);
    });
}

// A missing AdsHandler or viewer, or a switch that is off, just skips that ad kind; success is
// reported all the same.
void MainNetworkInitializer::OnSuccess(const Action& onSuccessCallback) {
    if (AdsHandler* h = AdsHandler::Instance()) {
        if (h->HasBannerAds)
            if (MainNetworkBannerAdViewer* banner = _mainBannerAdViewer.get()) {
                banner->StartLoadingAndShowAd();
                h->BannerAdViewer = banner;
            }
        if (h->HasInterstitialAds)
            if (MainNetworkInterstitialAdViewer* inter = _mainInterstitialAdViewer.get()) {
                inter->LoadInterstitialAd();
                h->InterstitialAdViewer = inter;
            }
    }
    log::info("Main ad network initialized successfully.");
    if (onSuccessCallback) onSuccessCallback();
}

void MainNetworkInitializer::OnFailure(const std::string& failureReason, const Action& onFailureCallback) {
    log::info("Main ad network failed to initialize. Reason: " + failureReason);
    if (onFailureCallback) onFailureCallback();
}

// ---- regional network

void RegionalNetworkInitializer::Initialize(Action onSuccess, Action onFailure) {
    _startTime = Time::time();
    if (!PluginManager::CountryIsRussia()) {
        log::info("Regional ad network is turned off outside its region.");
        if (onSuccess) onSuccess();
        return;
    }
    startRoutine(InitializeRoutine(std::move(onSuccess), std::move(onFailure)));
}

Routine RegionalNetworkInitializer::InitializeRoutine(Action onSuccess, Action onFailure) {
    if (auto* viewer = _regionalInterstitialAdViewer.get()) viewer->InitializeRegionalNetwork();
    // The viewer is looked up again on every check because it may disappear while the routine
    // waits. With no viewer the check stays false and the routine fails at the time limit.
    auto up = [this] {
        auto* v = _regionalInterstitialAdViewer.get();
        return v && v->IsInitialized;
    };
    while (!up() && Time::time() - _startTime <= TimeoutInSeconds()) co_await nextFrame();
    // Readiness is tested again after the loop, so a viewer that comes up on the very last frame
    // still counts as success.
    if (up()) {
        SetInitialized(true);
        OnSuccess(onSuccess);
    } else {
        OnFailure(std::string("Regional ad network failed to initialize. Reason: ") +
                      (Time::time() - _startTime > TimeoutInSeconds() ? "Timeout" : "Internal Error"),
                  onFailure);
    }
}

// Differs from the main network's version in that the banner viewer is only handed over, with no
// load started here, while the interstitial is loaded at once.
void RegionalNetworkInitializer::OnSuccess(const Action& onSuccessCallback) {
    log::info("Regional ad network initialized successfully.");
    if (AdsHandler* h = AdsHandler::Instance()) {
        if (h->HasBannerAds)
            if (RegionalNetworkBannerAdViewer* banner = _regionalBannerAdViewer.get())
                h->BannerAdViewer = banner;
        if (h->HasInterstitialAds)
            if (RegionalNetworkInterstitialAdViewer* inter = _regionalInterstitialAdViewer.get()) {
                inter->LoadInterstitialAd();
                h->InterstitialAdViewer = inter;
            }
    }
    if (onSuccessCallback) onSuccessCallback();
}

ENGINE_COMPONENT(ConsentFormInitializer, "ConsentFormInitializer") {
    t.base<ModuleInitializer>();
    t.field("CanRequestAds", &ConsentFormInitializer::CanRequestAds);
}
// The two viewer fields are registered by name with the type; OnSuccess tolerates either being
// empty.
ENGINE_COMPONENT(MainNetworkInitializer, "MainNetworkInitializer") {
    t.base<ModuleInitializer>();
    t.field("_mainBannerAdViewer", &MainNetworkInitializer::_mainBannerAdViewer);
    t.field("_mainInterstitialAdViewer", &MainNetworkInitializer::_mainInterstitialAdViewer);
}
ENGINE_COMPONENT(RegionalNetworkInitializer, "RegionalNetworkInitializer") {
    t.base<ModuleInitializer>();
    t.field("_regionalBannerAdViewer", &RegionalNetworkInitializer::_regionalBannerAdViewer);
    t.field("_regionalInterstitialAdViewer", &RegionalNetworkInitializer::_regionalInterstitialAdViewer);
}
