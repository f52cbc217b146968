/*
 * Decides whether a platform-bound object is shown and opens store links. UpdateState, run from
 * awake, follows the Android switch alone, in line with the fixed Google platform; OpenApp works
 * from the store link alone and logs each refusal with its reason.
 */
#include "foundation/PlatformSpecific.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/TypeRegistry.hpp"
#include "engine/platform/OpenUrl.hpp"

namespace Plovik::Modules {

void PlatformSpecificObject::UpdateState() { object().setActive(showOnAndroid); }

}  // namespace Plovik::Modules

using Plovik::Modules::PlatformSpecificObject;
using Plovik::Modules::PlatformSpecificURL;

ENGINE_RECORD(PlatformSpecificURL, "PlatformSpecificURL") {
    t.field("googlePlayURL", &PlatformSpecificURL::googlePlayURL);
    t.field("appleAppStoreURL", &PlatformSpecificURL::appleAppStoreURL);
    t.field("amazonAppStoreURL", &PlatformSpecificURL::amazonAppStoreURL);
}

ENGINE_COMPONENT(PlatformSpecificObject, "Plovik.Modules.PlatformSpecificObject") {
    t.field("showOnAndroid", &PlatformSpecificObject::showOnAndroid);
    t.field("showOnIOS", &PlatformSpecificObject::showOnIOS);
    t.field("showOnAmazon", &PlatformSpecificObject::showOnAmazon);
}

void Orvo::NativeAppsStore::NativeAppStoreHandler::OpenApp(const std::string& /*appleAppId*/,
                                                           const std::string& /*campaignParameter*/,
                                                           const std::string& storeLink) {
    std::string why = engine::OpenUrl::refusalReason(storeLink);
    // Tested only if refusalReason had no objection, so its own reason is kept otherwise. rfind
    // from 0 tests just the prefix, and the store scheme is compared with its colon, hence size()
    // + 1, so a longer scheme with the same first letters does not pass.
    if (why.empty() && storeLink.rfind("https://", 0) != 0 &&
        storeLink.compare(0, engine::OpenUrl::storeScheme().size() + 1,
                          engine::OpenUrl::storeScheme() + ":") != 0)
        why = "only https and store links are opened";
    if (!why.empty()) {
        engine::log::warning("NativeAppStoreHandler: store link '" + storeLink + "' refused: " + why);
        return;
    }
    engine::OpenUrl::open(storeLink);
}
