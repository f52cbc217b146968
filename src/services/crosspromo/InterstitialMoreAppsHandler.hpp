#pragma once
// The video card of the maker's other apps: the video list (icons at 256 x 256 and videos, one
// folder per version under "VideoMoreApp/") and a full-screen card that plays one entry's video
// with its icon and name. The download button opens the store link only behind the parental gate.
#include <memory>
#include <string>

#include "engine/anim/Animator.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Random.hpp"
#include "engine/platform/VideoPlayer.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "foundation/ServiceHandlers.hpp"
#include "foundation/SingletonComponent.hpp"
#include "services/crosspromo/PromoListProtocol.hpp"
#include "services/crosspromo/PromoRecords.hpp"

namespace Plovik::Modules::InterstitialVideoMoreApp::Scripts {

class InterstitialMoreAppsHandler : public SingletonComponent<InterstitialMoreAppsHandler>,
                                    public IInterstitialMoreApps {
  public:
    static constexpr const char* VideoMoreAppDir = "VideoMoreApp";
    static constexpr int IconDimension = 256;
    static constexpr const char* VersionPath = "versionInfo/ZibboTv-Farm-MoreApps-Andriod.txt";
    static constexpr const char* JsonPath = "Json/ZibboTv-Farm-MoreApps-Andriod.json";
    static constexpr const char* VideoMoreAppVersionPref = "VideoMoreAppVersion";

    std::string _latestVersion;
    std::string _jsonLocalPath;
    bool _canLoadMoreApps = false;
    bool _canShowMoreApps = false;
    engine::Ref<engine::VideoPlayer> videoPlayer;
    engine::Ref<engine::Image> iconImage;
    engine::Ref<engine::Text> appNameText;
    engine::Ref<engine::Button> downloadButton;
    engine::Ref<engine::Animator> moreAppsPanelAnimator;
    bool keepAdsLoadedAlways = false;

    InterstitialMoreAppsHandler();
    void OnCreated() override;
    void start() override;

    void LoadMoreApps();
    void ShowMoreApps() override;
    void HideMoreApps();

    bool CheckLocalFiles() { return protocol_.CheckLocalFiles(); }
    static std::string GetCurrentVersion();
    static std::string GetFileName(const std::string& link);
    static std::shared_ptr<engine::Sprite> LoadSprite(const std::string& path);
    // The entry the card shows (valid while _canShowMoreApps).
    const VideoMoreApp& currentEntry() const { return entry_; }

  private:
    void OnDownloadClicked(const VideoMoreApp& entry);
    crosspromo::PromoListProtocol protocol_;
    VideoMoreApp entry_;
    // The card's own sequence, seeded once from the global one at creation, so which card shows does
    // not depend on how many draws the rest of the app made before (network timing included).
    engine::RandomGenerator random_;
};

}  // namespace Plovik::Modules::InterstitialVideoMoreApp::Scripts
