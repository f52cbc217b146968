#pragma once
// What the services facade and the scene flow need of handlers that other parts of the app build
// (pop-ups, settings, touch blocker and quit dialog; rate-us; parental gate; ads; analytics;
// remote values; mini-game audio). A handler derives from its interface; the facade finds it on
// its own object (or, for the app-wide services, in the loaded scenes or through ServiceLocator)
// and logs "<handler> missing" when it is not there.
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "services/analytics/EventParameter.hpp"

using Action = std::function<void()>;

class ITouchBlockHandler {
  public:
    virtual ~ITouchBlockHandler() = default;
    virtual void BlockTouch(bool value) = 0;
    // True while the blocker panel is shown (touch blocked).
    virtual bool IsTouchEnabled() const = 0;
};

class IPopUpDialogHandler {
  public:
    virtual ~IPopUpDialogHandler() = default;
    virtual void ShowPopUpWithNoButton(const std::string& title, const std::string& message,
                                       bool hideTitle) = 0;
    virtual void ShowPopUpWithSingleButton(const std::string& title, const std::string& message,
                                           const std::string& btnLabel, Action onBtnClick,
                                           bool hideTitle) = 0;
    virtual void ShowPopUpWithDoubleButton(const std::string& title, const std::string& message,
                                           const std::string& positivebtnLabel, Action onPositiveBtnClick,
                                           const std::string& negativebtnLabel, Action onNegativeBtnClick,
                                           bool hideTitle) = 0;
    virtual void HidePopUpDialog() = 0;
};

class ISettingsHandler {
  public:
    virtual ~ISettingsHandler() = default;
    virtual void ShowSettings() = 0;
    virtual void HideSettings() = 0;
};

class IApplicationQuitHandler {
  public:
    virtual ~IApplicationQuitHandler() = default;
    virtual void ShowPopup() = 0;
    virtual void HidePopup() = 0;
};

class IRateUsDialogHandler {
  public:
    virtual ~IRateUsDialogHandler() = default;
    virtual void OpenRateUsDialog(int index) = 0;
    virtual void CloseRateUsDialog() = 0;
};

// Counts the occasions for a rate-us prompt (leaving an activity, finishing a page).
class IRateUsCounter {
  public:
    virtual ~IRateUsCounter() = default;
    virtual void CheckRateUSCondition() = 0;
};

class IParentalGateHandler {
  public:
    virtual ~IParentalGateHandler() = default;
    virtual void ShowParentalGate(Action onAccessGranted) = 0;
    virtual void HideParentalGate() = 0;
};

// The store's in-app review flow.
class INativeRateUs {
  public:
    virtual ~INativeRateUs() = default;
    virtual void ShowNativeRateUs() = 0;
};

class IAdsHandler {
  public:
    virtual ~IAdsHandler() = default;
    // Shows an interstitial when one is due.
    virtual void ShowInterstitialAd() = 0;
    virtual void ShowBannerAd() = 0;
    virtual void HideBannerAd() = 0;
    virtual bool IsBannerAdShowing() const = 0;
    // The banner's height in screen pixels; 0 while none is shown.
    virtual float BannerSize() const = 0;
    // The one switch that turns every ad off.
    virtual bool AreAdsSwitchedOff() const = 0;
};

using AnalyticsParameters = std::vector<std::pair<std::string, std::string>>;

class IAnalyticsService {
  public:
    virtual ~IAnalyticsService() = default;
    // String parameters only (the older form); the service sends them as string values.
    virtual void LogEvent(const std::string& eventName, const AnalyticsParameters& parameters) = 0;
    // Typed parameters in the caller's order. A service that only takes strings gets them as text.
    virtual void LogEvent(const std::string& eventName, const std::vector<EventParameter>& parameters) {
        AnalyticsParameters text;
        text.reserve(parameters.size());
        for (const EventParameter& p : parameters) text.emplace_back(p.name, p.ToString());
        LogEvent(eventName, text);
    }
    // A braced list picks this one: LogEvent("app_open", {{"app_open_counter", 2}}), LogEvent("x", {}).
    void LogEvent(const std::string& eventName, std::initializer_list<EventParameter> parameters) {
        LogEvent(eventName, std::vector<EventParameter>(parameters));
    }
    // The label of a duration's time bucket.
    virtual std::string GetTimeGroups(float seconds) = 0;
    virtual std::string CleanObjectName(const std::string& name) = 0;
};

class IRemoteConfigValues {
  public:
    virtual ~IRemoteConfigValues() = default;
    virtual std::string GetString(const std::string& key) = 0;
};

// A mini-game's own sound handler; stopped on the way out of an activity.
class IMiniGameAudioHandler {
  public:
    virtual ~IMiniGameAudioHandler() = default;
    virtual void StopSound() = 0;
};

// The video cross-promotion card (a component in the start-up scene).
class IInterstitialMoreApps {
  public:
    virtual ~IInterstitialMoreApps() = default;
    virtual void ShowMoreApps() = 0;
};

// App-wide services that are not components on the facade's object register here. Pointers are
// cleared by their owners (and between tests).
struct ServiceLocator {
    static inline IAnalyticsService* analytics = nullptr;
    static inline IRemoteConfigValues* remoteConfig = nullptr;
    static inline INativeRateUs* nativeRateUs = nullptr;
    static void Reset() {
        analytics = nullptr;
        remoteConfig = nullptr;
        nativeRateUs = nullptr;
    }
};
