/*
 * Offers one surviving object through which the rest of the program reaches sound, scenes,
 * pop-ups, touch blocking, settings, store pages and region checks. awake claims the single
 * instance and sets the app-wide options; start then collects the handlers that sit on the same
 * object, so calls that forward to a handler count on start having run. Most methods fetch one
 * handler and pass the call on, and do nothing further when it is absent. Other services come from
 * ServiceLocator, and outside pages open only through ShowParentalGate.
 */
#include "foundation/PluginManager.hpp"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/ProjectSettings.hpp"
#include "engine/core/Screen.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "engine/platform/OpenUrl.hpp"
#include "engine/platform/Preferences.hpp"
#include "foundation/AudioHandler.hpp"
#include "foundation/LoadingSceneHandler.hpp"
#include "foundation/LocalizationManager.hpp"
#include "foundation/Log.hpp"
#include "foundation/PreferencesHandler.hpp"
#include "foundation/SceneHandler.hpp"
#include "foundation/SystemBackHandler.hpp"

using namespace engine;
using OrvoPlugin::Modules::Localization::LocalizationManager;
using Plovik::Modules::AudioHandler::AudioHandler;

// The reference is writable: assigning to it changes the address for every later openSitePage
// call. The base has no closing slash, because the paths added to it begin with one.
std::string& PluginManager::WebSiteBase() {
    static std::string base = "https://www.example.com";
    return base;
}

void PluginManager::missing(const char* name) { log::warning(std::string(name) + " missing"); }

void PluginManager::awake() {
    // A second copy gives up its whole object and does not set registered_, which start and
    // onDestroy check, so it neither collects handlers nor clears the live instance.
    if (PluginManager* existing = instance_.get(); existing && existing != this) {
        destroy(&object());
        return;
    }
    instance_ = this;
    registered_ = true;
    object().markSurvive();
    AppSettings::setBackgroundLoadingPriority(ThreadPriority::High);
    // The frame rate goes to both AppSettings and Time, and the sleep rule below to both
    // AppSettings and Screen; change each pair together.
    AppSettings::setTargetFrameRate(300);
    Time::setTargetFrameRate(300);
    AppSettings::setMultiTouchEnabled(false);
    AppSettings::setSleepTimeout(AppSettings::kSleepNever);
    Screen::setSleepNever(true);
    // Log::Print reads showLog through Instance(), so it comes after instance_ is set; otherwise
    // this object's switch would not count.
    Log::Print(
        "App configuration\nBackground thread priority: HIGH\nTarget frame rate: MAX\nMultitouch enabled: "
        "FALSE\n"
        "Sleep mode: NEVER SLEEP");
    LocalizationManager::LoadTables();
}

void PluginManager::start() {
    if (!registered_) return;
    Object& o = object();
    // Casts across from a handler interface to the Component base of the same object, so one Ref
    // type can hold every kind. A handler the object lacks gives null and stays null.
    auto take = [](auto* typed) -> Ref<Component> { return dynamic_cast<Component*>(typed); };
    _audioHandler = take(o.getComponent<AudioHandler>());
    _sceneHandler = take(o.getComponent<SceneHandler>());
    _settingsHandler = take(o.getComponent<ISettingsHandler>());
    _touchBlockHandler = take(o.getComponent<ITouchBlockHandler>());
    _popUpDialogHandler = take(o.getComponent<IPopUpDialogHandler>());
    _rateUsDialogHandler = take(o.getComponent<IRateUsDialogHandler>());
    _parentalGateHandler = take(o.getComponent<IParentalGateHandler>());
    _applicationQuitHandler = take(o.getComponent<IApplicationQuitHandler>());
    // Its errors go through Log::PrintError, so switching showLog off silences them as well.
    _catalogAssetHandler = std::make_unique<CatalogAssetHandler>(
        _catalogLabelsAndTypes, [](const std::string& m) { Log::PrintError(m); });
}

void PluginManager::onDestroy() {
    // A reference that already reads as null still counts as this object's if it was registered. A
    // duplicate meets neither test and leaves the live instance in place.
    if (instance_.get() == this || (registered_ && !instance_)) instance_.reset();
}

AudioHandler* PluginManager::Audio() const { return dynamic_cast<AudioHandler*>(_audioHandler.get()); }
SceneHandler* PluginManager::Scenes() const { return dynamic_cast<SceneHandler*>(_sceneHandler.get()); }

// --- Sound ---
void PluginManager::StopSound() {
    if (auto* a = handler<AudioHandler>(_audioHandler, "AudioHandler")) a->StopSound();
}
void PluginManager::StopSound(float fadeDuration) {
    if (auto* a = handler<AudioHandler>(_audioHandler, "AudioHandler")) a->StopSound(fadeDuration);
}
void PluginManager::PlayBgSound() {
    if (auto* a = handler<AudioHandler>(_audioHandler, "AudioHandler")) a->PlayBgMusic();
}
void PluginManager::PauseBgMusic() {
    if (auto* a = handler<AudioHandler>(_audioHandler, "AudioHandler")) a->PauseBgMusic();
}
void PluginManager::PlayDefaultBgMusic() {
    if (auto* a = handler<AudioHandler>(_audioHandler, "AudioHandler")) a->PlayDefaultBgMusic();
}
void PluginManager::ChangeBgSound(const SoundClip& bgAudioClip) {
    if (auto* a = handler<AudioHandler>(_audioHandler, "AudioHandler")) a->ChangeBgMusic(bgAudioClip);
}
// The handler itself turns the named sound into a clip, so the caller needs no clip and the lookup
// is skipped when there is no handler.
void PluginManager::PlaySound(CommonSound soundName) {
    if (auto* a = handler<AudioHandler>(_audioHandler, "AudioHandler"))
        a->PlaySound(a->GetCommonAudioClip(soundName));
}
void PluginManager::PlaySound(const SoundClip& soundAudioClip) {
    if (auto* a = handler<AudioHandler>(_audioHandler, "AudioHandler")) a->PlaySound(soundAudioClip);
}
void PluginManager::PlaySound(const SoundClip& soundAudioClip, float fadeInDuration) {
    if (auto* a = handler<AudioHandler>(_audioHandler, "AudioHandler"))
        a->PlaySound(soundAudioClip, fadeInDuration);
}
void PluginManager::PlaySoundOneShotOnLoop(CommonSound soundName) {
    if (auto* a = handler<AudioHandler>(_audioHandler, "AudioHandler"))
        a->PlaySoundOneShotOnLoop(a->GetCommonAudioClip(soundName));
}
void PluginManager::PlaySoundWithVariation(const SoundClip& soundAudioClip) {
    if (auto* a = handler<AudioHandler>(_audioHandler, "AudioHandler"))
        a->PlaySoundWithVariation(soundAudioClip);
}
void PluginManager::PlaySoundWithVariation(CommonSound soundName) {
    if (auto* a = handler<AudioHandler>(_audioHandler, "AudioHandler"))
        a->PlaySoundWithVariation(a->GetCommonAudioClip(soundName));
}
SoundClip PluginManager::GetCommonAudioClipByName(CommonSound soundName) {
    if (auto* a = handler<AudioHandler>(_audioHandler, "AudioHandler"))
        return a->GetCommonAudioClip(soundName);
    return nullptr;
}

// --- Scenes ---
void PluginManager::SwitchScene(GameScenes scenes, Action behindLoading, const CallbackList<>* afterReveal) {
    SwitchScene(static_cast<int>(scenes), std::move(behindLoading), afterReveal);
}
void PluginManager::SwitchScene(int buildIndex, Action behindLoading, const CallbackList<>* afterReveal) {
    if (auto* s = handler<SceneHandler>(_sceneHandler, "SceneHandler"))
        s->SwitchScene(buildIndex, std::move(behindLoading), SceneHandler::Copy(afterReveal));
}
void PluginManager::SwitchSceneAndWait(GameScenes scenes, bool showLoading, Action behindLoading) {
    SwitchSceneAndWait(static_cast<int>(scenes), showLoading, std::move(behindLoading));
}
void PluginManager::SwitchSceneAndWait(int buildIndex, bool showLoading, Action behindLoading) {
    if (auto* s = handler<SceneHandler>(_sceneHandler, "SceneHandler"))
        s->SwitchSceneAndWait(buildIndex, showLoading, std::move(behindLoading));
}
void PluginManager::RevealScene() {
    if (auto* s = handler<SceneHandler>(_sceneHandler, "SceneHandler")) s->RevealScene(nullptr);
}
void PluginManager::ReloadCurrentScene() {
    Scene* active = World::get().activeScene();
    // With no active scene the reload goes to build index 0. The overlay is shown and nothing
    // extra runs behind it.
    SwitchSceneAndWait(active ? active->buildIndex() : 0, true, {});
}
// Shows the overlay without any scene change. StartLoading also blocks touch, so
// StopLoadingTransition has to follow to give it back.
void PluginManager::ShowLoadingTransition(LoadingTransitionType loadingTransitionType) {
    LoadingSceneHandler::Instance()->StartLoading(loadingTransitionType);
}
void PluginManager::StopLoadingTransition(const CallbackList<>* endCallback) {
    LoadingSceneHandler::Instance()->StopLoading(SceneHandler::Copy(endCallback));
}

// --- Pop-ups ---
void PluginManager::ShowPopUpWithNoButton(const std::string& title, const std::string& message,
                                          bool hideTitle) {
    if (auto* p = handler<IPopUpDialogHandler>(_popUpDialogHandler, "PopUpDialogHandler"))
        p->ShowPopUpWithNoButton(title, message, hideTitle);
}
void PluginManager::ShowPopUpWithSingleButton(const std::string& title, const std::string& message,
                                              const std::string& btnLabel, Action onBtnClick,
                                              bool hideTitle) {
    if (auto* p = handler<IPopUpDialogHandler>(_popUpDialogHandler, "PopUpDialogHandler"))
        p->ShowPopUpWithSingleButton(title, message, btnLabel, std::move(onBtnClick), hideTitle);
}
void PluginManager::ShowPopUpWithDoubleButton(const std::string& title, const std::string& message,
                                              const std::string& positivebtnLabel, Action onPositiveBtnClick,
                                              const std::string& negativebtnLabel, Action onNegativeBtnClick,
                                              bool hideTitle) {
    // The actions are handed over with the call. Without a dialog handler neither runs, so no
    // caller may rely on one of them being called to go on.
    if (auto* p = handler<IPopUpDialogHandler>(_popUpDialogHandler, "PopUpDialogHandler"))
        p->ShowPopUpWithDoubleButton(title, message, positivebtnLabel, std::move(onPositiveBtnClick),
                                     negativebtnLabel, std::move(onNegativeBtnClick), hideTitle);
}
void PluginManager::HidePopUpDialog() {
    if (auto* p = handler<IPopUpDialogHandler>(_popUpDialogHandler, "PopUpDialogHandler"))
        p->HidePopUpDialog();
}

namespace {
// Shared by the two error pop-ups, which differ only in their message. Texts are looked up at each
// call, so they follow the language selected at that moment and fall back to English while the
// table is loading.
void showErrorPopUp(const char* messageKey, const char* messageFallback) {
    PluginManager* pm = PluginManager::Instance();
    if (!pm) {
        log::warning(std::string("PluginManager missing; pop-up not shown: ") + messageFallback);
        return;
    }
    pm->ShowPopUpWithSingleButton(
        LocalizationManager::GetLocalizedText("error", "Error"),
        LocalizationManager::GetLocalizedText(messageKey, messageFallback),
        LocalizationManager::GetLocalizedText("ok", "OK"), [] {}, false);
}
}  // namespace

void PluginManager::ShowNoInternetPopUp() {
    showErrorPopUp("no-internet-connection", "No internet connection. Please try again.");
}
void PluginManager::ShowInternalIssuePopUp() {
    showErrorPopUp("internal-error-occured", "Oops! An internal error has occurred. Please try again.");
}

// --- Touch ---
void PluginManager::BlockTouch(bool value) {
    if (auto* t = handler<ITouchBlockHandler>(_touchBlockHandler, "TouchBlockHandler")) t->BlockTouch(value);
    // Stands outside the handler check, so the back button follows the block even with no touch
    // handler. It is a plain switch, not a count: one BlockTouch(false) undoes any number of
    // earlier blocks of the back press.
    SystemBackHandler::AllowSystemBackPress = !value;
}
bool PluginManager::IsTouchEnabled() {
    if (auto* t = handler<ITouchBlockHandler>(_touchBlockHandler, "TouchBlockHandler"))
        return t->IsTouchEnabled();
    return false;
}
// Needs no instance, so LoadingSceneHandler can call it at any time. Without a PluginManager the
// back press is still switched, though touch itself is left as it was.
void PluginManager::RequestBlockTouch(bool value) {
    if (PluginManager* pm = Instance()) {
        pm->BlockTouch(value);
        return;
    }
    missing("PluginManager");
    SystemBackHandler::AllowSystemBackPress = !value;
}

// --- Settings and quit ---
void PluginManager::ShowSettings() {
    if (auto* s = handler<ISettingsHandler>(_settingsHandler, "SettingsHandler")) s->ShowSettings();
}
void PluginManager::HideSettings() {
    if (auto* s = handler<ISettingsHandler>(_settingsHandler, "SettingsHandler")) s->HideSettings();
}
// Read from the preferences and not from the AudioHandler, so the answer is there even when no
// handler is.
bool PluginManager::IsBgmEnabled() const {
    return Plovik::PreferencesHandler::GetStatus(Plovik::PrefsAttribute::MusicStatus);
}
bool PluginManager::IsSfxEnabled() const {
    return Plovik::PreferencesHandler::GetStatus(Plovik::PrefsAttribute::SoundsStatus);
}
void PluginManager::ShowApplicationQuitPopup() {
    PlaySound(CommonSound::PlayButtonClick);
    if (auto* q = handler<IApplicationQuitHandler>(_applicationQuitHandler, "ApplicationQuitHandler"))
        q->ShowPopup();
}
void PluginManager::HideApplicationQuitPopup() {
    if (auto* q = handler<IApplicationQuitHandler>(_applicationQuitHandler, "ApplicationQuitHandler"))
        q->HidePopup();
}

// --- Rate-us and parent area ---
void PluginManager::ShowRateUsDialog() {
    // A missing "Rated" value reads as 0 and leads to the custom dialog; only exactly 1 goes to
    // the native one.
    if (Preferences::getInt("Rated", 0) == 1) {
        Log::Print("Native Rateus Called");
        ShowNativeRateUs();
    } else {
        Log::Print("Custom Rateus Called");
        OpenRateUsDialog(0);
    }
}
void PluginManager::OpenRateUsDialog(int index) {
    if (auto* r = handler<IRateUsDialogHandler>(_rateUsDialogHandler, "RateUsDialogHandler"))
        r->OpenRateUsDialog(index);
}
void PluginManager::ShowNativeRateUs() {
    if (ServiceLocator::nativeRateUs)
        ServiceLocator::nativeRateUs->ShowNativeRateUs();
    else
        missing("NativeRateUs");
}
std::string PluginManager::StoreSetting(const std::string& name, const std::string& appleId) {
    std::string url = ProjectSettings::get().setting(name);
    auto fill = [&url](const std::string& key, const std::string& value) {
        // The search goes on after the inserted value, so a value that holds the key itself cannot
        // loop for ever. With key {appleId} and value 12, "a/{appleId}" becomes "a/12": the key is
        // found at 2, and the next search starts at 4.
        for (size_t at = url.find(key); at != std::string::npos; at = url.find(key, at + value.size()))
            url.replace(at, key.size(), value);
    };
    fill("{packageId}", DeviceInfo::packageId());
    fill("{appleId}", appleId);
    return url;
}

void PluginManager::OpenRateUsInStore() {
    // The Apple address is only logged; the one opened below comes from STORE_REVIEW_URL_SETTING.
    Log::Print(StoreSetting(APPLE_STORE_REVIEW_URL_SETTING, appleId));
    const std::string url = StoreSetting(STORE_REVIEW_URL_SETTING, appleId);
    if (url.empty()) {
        // Goes straight to the engine's log, so it is written even with showLog off.
        log::error(std::string("No store review address: the project setting \"") + STORE_REVIEW_URL_SETTING +
                   "\" is not set");
        return;
    }
    // Store pages are for parents: the link opens only once the gate is passed.
    ShowParentalGate([url] { OpenUrl::open(url); });
}
void PluginManager::ShowParentalGate(Action onAccessGranted) {
    // With no gate handler the action is dropped, so store and web pages stay closed rather than
    // open without the gate.
    if (auto* g = handler<IParentalGateHandler>(_parentalGateHandler, "ParentalGateHandler"))
        g->ShowParentalGate(std::move(onAccessGranted));
}
void PluginManager::openSitePage(const std::string& path, bool showParentalGate, bool playButtonClickSound) {
    if (playButtonClickSound) PlaySound(CommonSound::ButtonClick);
    std::string url = WebSiteBase() + path;
    // Outside pages always wait for the gate; the argument stays for scene data that passes it.
    if (!showParentalGate) Log::Print("Opening " + url + " behind the parental gate all the same");
    // The address is captured by value, because the gate may run the action after this method has
    // returned.
    ShowParentalGate([url] { OpenUrl::open(url); });
}
void PluginManager::OpenPrivacyPolicy(bool showParentalGate, bool playButtonClickSound) {
    openSitePage("/privacypolicy.php", showParentalGate, playButtonClickSound);
}
void PluginManager::OpenTermsOfService(bool showParentalGate, bool playButtonClickSound) {
    openSitePage("/terms_of_service.php", showParentalGate, playButtonClickSound);
}

// --- Connectivity and region ---
bool PluginManager::HasInternetConnection(const Action& onNoInternetConnection) {
    bool online = InternetConnectivityInitializer::HasInternet();
    if (!online && onNoInternetConnection) onNoInternetConnection();
    return online;
}

bool PluginManager::CountryIsRussia() {
    // A remote value other than "russia" does not settle the matter: the device region is still
    // asked. Remote "france" with region "ru" gives true, since the region is put in upper case
    // before the comparison.
    if (ServiceLocator::remoteConfig && ServiceLocator::remoteConfig->GetString("Country") == "russia")
        return true;
    std::string region = DeviceInfo::region();
    // The unsigned char parameter matters: toupper is undefined for negative char values.
    std::transform(region.begin(), region.end(), region.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return region == "RU";
}

ENGINE_COMPONENT(PluginManager, "PluginManager") {
    t.field("appleId", &PluginManager::appleId);
    t.field("showLog", &PluginManager::showLog);
    t.field("waitForBackPermission", &PluginManager::waitForBackPermission);
    t.op("RevealScene", &PluginManager::RevealScene);
    t.op("ReloadCurrentScene", &PluginManager::ReloadCurrentScene);
    t.op("ShowSettings", &PluginManager::ShowSettings);
    t.op("HideSettings", &PluginManager::HideSettings);
    t.op("ShowApplicationQuitPopup", &PluginManager::ShowApplicationQuitPopup);
    t.op("HideApplicationQuitPopup", &PluginManager::HideApplicationQuitPopup);
    t.op("ShowRateUsDialog", &PluginManager::ShowRateUsDialog);
    t.op("OpenRateUsInStore", &PluginManager::OpenRateUsInStore);
    t.op("PlayDefaultBgMusic", &PluginManager::PlayDefaultBgMusic);
    t.op("PlayBgSound", &PluginManager::PlayBgSound);
    t.op("PauseBgMusic", &PluginManager::PauseBgMusic);
    // SwitchScene and PlaySound are overloaded, so a lambda picks the version and turns the op's
    // integer into its argument; the other arguments keep their defaults.
    t.opFn("SwitchScene", ArgKind::Int, [](PluginManager& p, const OpArg& a) { p.SwitchScene(a.i); });
    t.opFn("PlaySound", ArgKind::Enum,
           [](PluginManager& p, const OpArg& a) { p.PlaySound(static_cast<CommonSound>(a.i)); });
}

// The comma expression lets the registration run while statics are set up; its value true is only
// there to initialise the constant.
[[maybe_unused]] static const bool kServicesReset =
    (registerStaticReset([] { ServiceLocator::Reset(); }), true);
