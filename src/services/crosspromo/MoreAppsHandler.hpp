#pragma once
// The icon list of the maker's other apps: downloaded from the file store and cached flat in
// "MoreApps/" (icons scaled to 256 x 256). While not ready after a failed version check it
// retries every 5 s once the network is back.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Sprite.hpp"
#include "foundation/SingletonComponent.hpp"
#include "services/crosspromo/MoreApp.hpp"
#include "services/crosspromo/PromoListProtocol.hpp"

namespace Plovik::Modules::MoreApps {

class MoreAppsHandler : public SingletonComponent<MoreAppsHandler> {
  public:
    static constexpr const char* LocalPath = "MoreApps/";
    static constexpr const char* MoreAppVersionPref = "MoreAppsVersion";
    static constexpr int Dimension = 256;
    static constexpr float RetryDelay = 5;
    static constexpr const char* VersionPath = "versionInfo/marvlocoloring-Android.txt";
    static constexpr const char* JsonPath = "Json/marvlocoloring__Android.json";

    std::vector<MoreApp> _moreApps;
    std::string _latestVersion;
    std::string _jsonLocalPath;
    bool CanShowMoreApps = false;
    bool _isRetrying() const { return protocol_.retrying(); }

    MoreAppsHandler();
    void start() override;

    const std::vector<MoreApp>& GetMoreApps() const { return _moreApps; }
    static std::shared_ptr<engine::Sprite> LoadSprite(const std::string& spriteName);
    static std::string GetFileName(const std::string& link);
    static std::string GetCurrentVersion();
    bool CheckLocalFiles() { return protocol_.CheckLocalFiles(); }
    void GenerateMoreApps();

  private:
    crosspromo::PromoListProtocol protocol_;
};

}  // namespace Plovik::Modules::MoreApps
