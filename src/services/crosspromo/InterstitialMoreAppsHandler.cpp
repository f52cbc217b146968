/*
 * Prepares and plays a full-screen video card for one randomly picked app. The list protocol
 * checks the version and signals through _canLoadMoreApps that a list can be read; LoadMoreApps
 * then fills the card and sets _canShowMoreApps, which ShowMoreApps requires. Hiding uses the card
 * up, so another load must follow before the next show. With keepAdsLoadedAlways on, the handler
 * does these loads itself; otherwise a caller has to.
 */
#include "services/crosspromo/InterstitialMoreAppsHandler.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Routine.hpp"
#include "engine/platform/Preferences.hpp"
#include "foundation/PlatformSpecific.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/StorageManager.hpp"
#include "services/crosspromo/CachedSprite.hpp"
#include "services/crosspromo/PromoLinks.hpp"
#include "services/crosspromo/PromoNames.hpp"

using Library::Extensions::StorageManager;
using namespace engine;

namespace Plovik::Modules::InterstitialVideoMoreApp::Scripts {

namespace {
Routine waitThenLoad(InterstitialMoreAppsHandler* self, float delay) {
    if (delay > 0) co_await waitSeconds(delay);
    // LoadMoreApps gives up when the list is not ready and does not try again, so the routine
    // waits for the flag before calling it.
    co_await waitUntil([self] { return self->_canLoadMoreApps; });
    self->LoadMoreApps();
}
}  // namespace

// The flag and the two strings given to the protocol are declared before protocol_, so they are
// already constructed here; keep that order. The code in this class only reads them.
InterstitialMoreAppsHandler::InterstitialMoreAppsHandler()
    : protocol_({crosspromo::ListKind::Videos, VersionPath, JsonPath, VideoMoreAppDir,
                 "ZibboTv-Farm-MoreApps-Andriod.txt", VideoMoreAppVersionPref},
                *this, _canLoadMoreApps, _latestVersion, _jsonLocalPath) {}

void InterstitialMoreAppsHandler::OnCreated() {
    SingletonComponent::OnCreated();
    random_.setSeed(static_cast<uint32_t>(Random::range(0, 1 << 30)));
    if (Animator* a = moreAppsPanelAnimator.get()) a->play("Hidden");
}

// The protocol is set up before its check starts. The loading routine may start straight after,
// because it waits for the list by itself.
void InterstitialMoreAppsHandler::start() {
    protocol_.setUp();
    startRoutine(protocol_.CheckVersion());
    if (keepAdsLoadedAlways) startRoutine(waitThenLoad(this, 0));
}

std::string InterstitialMoreAppsHandler::GetCurrentVersion() {
    return Preferences::getString(VideoMoreAppVersionPref, "");
}

std::string InterstitialMoreAppsHandler::GetFileName(const std::string& link) {
    return crosspromo::fileNameOf(link);
}

std::shared_ptr<Sprite> InterstitialMoreAppsHandler::LoadSprite(const std::string& path) {
    return crosspromo::loadCachedSprite(path);
}

// Clears _canShowMoreApps on entry and sets it again only at the very end, so each early return
// leaves a hidden card that ShowMoreApps refuses to open.
void InterstitialMoreAppsHandler::LoadMoreApps() {
    log::info("Loading more apps");
    if (VideoPlayer* p = videoPlayer.get()) p->setPlaybackSpeed(0);
    _canShowMoreApps = false;
    if (Animator* a = moreAppsPanelAnimator.get()) a->play("Hidden");
    if (!_canLoadMoreApps) return;
    std::string error;
    auto list = crosspromo::parseVideoMoreAppData(StorageManager::ReadNow(_jsonLocalPath, ""), error);
    if (!list || list->moreApps.empty()) return;
    // With 5 entries this asks for range(0, 5) and needs an index from 0 to 4, so it relies on the
    // upper bound being excluded. The empty list was turned away above.
    entry_ = list->moreApps[static_cast<size_t>(random_.range(0, static_cast<int>(list->moreApps.size())))];
    log::info("Random more app: " + entry_.appName);
    log::info("Random more app: " + entry_.videoLink);
    log::info("Random more app: " + entry_.iconLink);
    // Files sit in a folder per version: version "7" gives "VideoMoreApp/7/".
    const std::string folder = std::string(VideoMoreAppDir) + "/" + _latestVersion + "/";
    const std::string video = GetFileName(entry_.videoLink);
    const std::string icon = GetFileName(entry_.iconLink);
    if (VideoPlayer* p = videoPlayer.get()) {
        // The full path is empty (logged) for a missing file, which leaves the address "file://".
        std::string full =
            crosspromo::isSafeFileName(video) ? StorageManager::GetFullPath(folder + video) : "";
        p->setUrl("file://" + full);
        p->setPlaybackSpeed(0);
    }
    // The name comes from a downloaded list, so it joins the folder path only after passing the
    // file name check. A refused name clears the picture, so the last card's icon does not stay
    // beside the new name.
    if (Image* img = iconImage.get())
        img->setSprite(crosspromo::isSafeFileName(icon) ? LoadSprite(folder + icon) : nullptr);
    if (Text* t = appNameText.get()) t->setText(entry_.appName);
    if (Button* b = downloadButton.get()) {
        // The same button serves card after card. Without this, one click would also run the
        // listeners of earlier entries.
        b->onClick.removeAllListeners();
        // The listener keeps its own copy, so a later load that overwrites entry_ cannot change
        // what this listener opens.
        VideoMoreApp entry = entry_;
        b->onClick.addListener([this, entry] { OnDownloadClicked(entry); });
    }
    _canShowMoreApps = true;
}

// Only plays what LoadMoreApps prepared; the video has been held at speed 0 until now. The music
// paused here is started again by HideMoreApps.
void InterstitialMoreAppsHandler::ShowMoreApps() {
    if (!_canShowMoreApps) {
        log::info("Please Load More Apps first");
        return;
    }
    if (PluginManager* pm = PluginManager::Instance()) pm->PauseBgMusic();
    if (VideoPlayer* p = videoPlayer.get()) p->setPlaybackSpeed(1);
    if (Animator* a = moreAppsPanelAnimator.get()) a->play("Show");
}

void InterstitialMoreAppsHandler::HideMoreApps() {
    if (VideoPlayer* p = videoPlayer.get()) p->setPlaybackSpeed(0);
    if (Animator* a = moreAppsPanelAnimator.get()) a->play("Hide");
    _canShowMoreApps = false;
    if (PluginManager* pm = PluginManager::Instance()) pm->PlayDefaultBgMusic();
    // LoadMoreApps switches the panel to "Hidden" at once, so the 3 second delay gives the "Hide"
    // animation time to play first.
    if (keepAdsLoadedAlways) startRoutine(waitThenLoad(this, 3));
}

// The store opens only from the gate's callback, so without a PluginManager it does not open at
// all. The event is logged for the click itself, whether or not the gate is passed.
void InterstitialMoreAppsHandler::OnDownloadClicked(const VideoMoreApp& entry) {
    PluginManager* pm = PluginManager::Instance();
    if (pm) pm->PlaySound(CommonSound::ButtonClick);
    if (pm)
        pm->ShowParentalGate([entry] {
            Orvo::NativeAppsStore::NativeAppStoreHandler::OpenApp(entry.appleAppId, entry.campaignParameter,
                                                                  entry.storeLink);
        });
    crosspromo::logPromoEvent("more_apps", {{"store_link", entry.storeLink},
                                            {"apple_app_id", entry.appleAppId},
                                            {"location", "interstitial_video_more_app"}});
}

}  // namespace Plovik::Modules::InterstitialVideoMoreApp::Scripts

using Plovik::Modules::InterstitialVideoMoreApp::Scripts::InterstitialMoreAppsHandler;
// The quoted names are independent of the C++ ones: renaming a member in code leaves its
// registered name as it was.
ENGINE_COMPONENT(InterstitialMoreAppsHandler,
                 "Plovik.Modules.InterstitialVideoMoreApp.Scripts.InterstitialMoreAppsHandler") {
    t.field("videoPlayer", &InterstitialMoreAppsHandler::videoPlayer);
    t.field("iconImage", &InterstitialMoreAppsHandler::iconImage);
    t.field("appNameText", &InterstitialMoreAppsHandler::appNameText);
    t.field("downloadButton", &InterstitialMoreAppsHandler::downloadButton);
    t.field("moreAppsPanelAnimator", &InterstitialMoreAppsHandler::moreAppsPanelAnimator);
    t.field("keepAdsLoadedAlways", &InterstitialMoreAppsHandler::keepAdsLoadedAlways);
    t.op("LoadMoreApps", &InterstitialMoreAppsHandler::LoadMoreApps);
    t.op("ShowMoreApps", &InterstitialMoreAppsHandler::ShowMoreApps);
    t.op("HideMoreApps", &InterstitialMoreAppsHandler::HideMoreApps);
}
