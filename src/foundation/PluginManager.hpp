#pragma once
// The persistent services facade: screens reach sound, scene switching, the loading overlay,
// pop-ups, touch blocking, settings, the quit dialog, rate-us, the parental gate and asset loading
// through it. It holds no service logic: each operation forwards to a handler component on its own
// object (taken at its first frame); a missing handler is logged ("<handler> missing") and skipped.
#include <memory>
#include <string>

#include "engine/core/CallbackList.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "foundation/AssetCatalogHelper.hpp"
#include "foundation/CatalogAssetHandler.hpp"
#include "foundation/CommonSound.hpp"
#include "foundation/GameScenes.hpp"
#include "foundation/InternetConnectivityInitializer.hpp"
#include "foundation/ServiceHandlers.hpp"
#include "foundation/SoundSource.hpp"

class SceneHandler;
namespace Plovik::Modules::AudioHandler {
class AudioHandler;
}

class PluginManager : public engine::Component {
  public:
    std::string appleId;
    // Label -> catalogue asset kind, in listing order.
    LabelTable _catalogLabelsAndTypes = {{"Audios", "audio"},
                                         {"Sprites", "sprite"},
                                         {"SpriteAtlas", "spriteAtlas"},
                                         {"Json", "text"},
                                         {"GameAssets", "template"}};
    bool showLog = true;
    // While true a scene switch waits before it loads (a screen saving on back holds it).
    bool waitForBackPermission = false;

    // The registered facade, or null.
    static PluginManager* Instance() { return instance_.get(); }

    void awake() override;
    void start() override;
    void onDestroy() override;

    // --- Sound ---
    void StopSound();
    void StopSound(float fadeDuration);
    void PlayBgSound();
    void PauseBgMusic();
    void PlayDefaultBgMusic();
    void ChangeBgSound(const SoundClip& bgAudioClip);
    void PlaySound(CommonSound soundName);
    void PlaySound(const SoundClip& soundAudioClip);
    void PlaySound(const SoundClip& soundAudioClip, float fadeInDuration);
    void PlaySoundOneShotOnLoop(CommonSound soundName);
    void PlaySoundWithVariation(const SoundClip& soundAudioClip);
    void PlaySoundWithVariation(CommonSound soundName);
    SoundClip GetCommonAudioClipByName(CommonSound soundName);

    // --- Scenes and the overlay ---
    void SwitchScene(GameScenes scenes, Action behindLoading = {},
                     const engine::CallbackList<>* afterReveal = nullptr);
    void SwitchScene(int buildIndex, Action behindLoading = {},
                     const engine::CallbackList<>* afterReveal = nullptr);
    void SwitchSceneAndWait(GameScenes scenes, bool showLoading = true, Action behindLoading = {});
    void SwitchSceneAndWait(int buildIndex, bool showLoading = true, Action behindLoading = {});
    void RevealScene();
    void ReloadCurrentScene();
    void ShowLoadingTransition(LoadingTransitionType loadingTransitionType);
    void StopLoadingTransition(const engine::CallbackList<>* endCallback = nullptr);

    // --- Pop-ups ---
    void ShowPopUpWithNoButton(const std::string& title, const std::string& message, bool hideTitle = false);
    void ShowPopUpWithSingleButton(const std::string& title, const std::string& message,
                                   const std::string& btnLabel, Action onBtnClick, bool hideTitle = false);
    void ShowPopUpWithDoubleButton(const std::string& title, const std::string& message,
                                   const std::string& positivebtnLabel, Action onPositiveBtnClick,
                                   const std::string& negativebtnLabel, Action onNegativeBtnClick,
                                   bool hideTitle = false);
    void HidePopUpDialog();
    static void ShowNoInternetPopUp();
    static void ShowInternalIssuePopUp();

    // --- Touch ---
    // Also turns the back key off while touch is blocked (and on again), whatever the blocker does.
    void BlockTouch(bool value);
    bool IsTouchEnabled();
    // Through the registered facade; without one only the back key follows.
    static void RequestBlockTouch(bool value);

    // --- Settings and quit ---
    void ShowSettings();
    void HideSettings();
    bool IsBgmEnabled() const;
    bool IsSfxEnabled() const;
    void ShowApplicationQuitPopup();
    void HideApplicationQuitPopup();

    // --- Rate-us and parent area ---
    void ShowRateUsDialog();
    void OpenRateUsDialog(int index);
    static void ShowNativeRateUs();
    void OpenRateUsInStore();
    void ShowParentalGate(Action onAccessGranted);
    void OpenPrivacyPolicy(bool showParentalGate, bool playButtonClickSound);
    void OpenTermsOfService(bool showParentalGate, bool playButtonClickSound);

    // --- Assets ---
    template <class T>
    CatalogLoad<T> LoadAsset(const std::string& assetName) {
        if (!_catalogAssetHandler) {
            missing("CatalogAssetHandler");
            return {};
        }
        return _catalogAssetHandler->Load<T>(assetName);
    }
    template <class T>
    CatalogLoad<T> LoadAssets(const std::vector<std::string>& assetNames) {
        if (!_catalogAssetHandler) {
            missing("CatalogAssetHandler");
            return {};
        }
        return _catalogAssetHandler->Load<T>(assetNames);
    }

    // --- Connectivity and region ---
    static bool HasInternetConnection(const Action& onNoInternetConnection = {});
    static bool CountryIsRussia();

    // The maker's web site (privacy and terms pages live under it); a setting.
    static std::string& WebSiteBase();
    // Project settings holding the store's review addresses; "{packageId}" and "{appleId}" are filled in.
    static constexpr const char* STORE_REVIEW_URL_SETTING = "storeReviewUrl";
    static constexpr const char* APPLE_STORE_REVIEW_URL_SETTING = "appleStoreReviewUrl";
    static std::string StoreSetting(const std::string& name, const std::string& appleId = {});

    Plovik::Modules::AudioHandler::AudioHandler* Audio() const;
    SceneHandler* Scenes() const;

  private:
    template <class I>
    I* handler(const engine::Ref<engine::Component>& ref, const char* name) const {
        if (auto* h = dynamic_cast<I*>(ref.get())) return h;
        missing(name);
        return nullptr;
    }
    static void missing(const char* name);
    void openSitePage(const std::string& path, bool showParentalGate, bool playButtonClickSound);

    engine::Ref<engine::Component> _audioHandler, _sceneHandler, _settingsHandler, _touchBlockHandler,
        _popUpDialogHandler, _rateUsDialogHandler, _parentalGateHandler, _applicationQuitHandler;
    std::unique_ptr<CatalogAssetHandler> _catalogAssetHandler;
    bool registered_ = false;
    static inline engine::Ref<PluginManager> instance_;
};
