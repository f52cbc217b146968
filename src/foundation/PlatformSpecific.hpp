#pragma once
// Small platform types beside the services facade: this system always runs as the Google platform.
#include <string>

#include "engine/core/Component.hpp"

namespace Plovik::Modules {

enum class PlatformType : int { Google = 0, Apple = 1, Amazon = 2, Unknown = 3 };

struct Platform {
    static constexpr PlatformType CurrentPlatform = PlatformType::Google;
};

struct PlatformSpecificURL {
    std::string googlePlayURL;
    std::string appleAppStoreURL;
    std::string amazonAppStoreURL;
    const std::string& GetPlatformSpecificURL() const { return googlePlayURL; }
};

// Shows its object only where the platform's switch is on.
class PlatformSpecificObject : public engine::Component {
  public:
    bool showOnAndroid = true;
    bool showOnIOS = true;
    bool showOnAmazon = true;
    void awake() override { UpdateState(); }
    void UpdateState();
};

}  // namespace Plovik::Modules

namespace Orvo::NativeAppsStore {
struct NativeAppStoreHandler {
    // Opens the store link (https or the store scheme only, anything else logged and refused); the
    // other two identify the app on a platform this one is not.
    static void OpenApp(const std::string& appleAppId, const std::string& campaignParameter,
                        const std::string& storeLink);
};
}  // namespace Orvo::NativeAppsStore
