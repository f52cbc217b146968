/*
 * Keeps the list of app icons that the views show. Starting sets up the list protocol and runs its
 * version check; when the cache is complete, the protocol calls back into GenerateMoreApps, which
 * turns the cached JSON into _moreApps. CanShowMoreApps tells the views when they may read that
 * list.
 */
#include "services/crosspromo/MoreAppsHandler.hpp"

#include "engine/platform/Preferences.hpp"
#include "foundation/StorageManager.hpp"
#include "services/crosspromo/CachedSprite.hpp"
#include "services/crosspromo/PromoNames.hpp"
#include "services/crosspromo/PromoRecords.hpp"

using Library::Extensions::StorageManager;

namespace Plovik::Modules::MoreApps {

MoreAppsHandler::MoreAppsHandler()
    : protocol_({crosspromo::ListKind::Icons, VersionPath, JsonPath, "MoreApps",
                 "marvlocoloring__Android.json", MoreAppVersionPref},
                *this, CanShowMoreApps, _latestVersion, _jsonLocalPath) {
    // Hooked up in the constructor, before start can launch the check, so a completed cache always
    // finds its callback.
    protocol_.onCacheComplete = [this] { GenerateMoreApps(); };
}

void MoreAppsHandler::start() {
    protocol_.setUp();
    startRoutine(protocol_.CheckVersion());
}

std::string MoreAppsHandler::GetFileName(const std::string& link) { return crosspromo::fileNameOf(link); }

std::string MoreAppsHandler::GetCurrentVersion() {
    return engine::Preferences::getString(MoreAppVersionPref, "");
}

std::shared_ptr<engine::Sprite> MoreAppsHandler::LoadSprite(const std::string& spriteName) {
    // The name is checked before storage is touched. LocalPath already ends in a slash, so the
    // name is simply appended.
    if (!crosspromo::isSafeFileName(spriteName)) return nullptr;
    return crosspromo::loadCachedSprite(std::string(LocalPath) + spriteName);
}

// Rebuilds the list from scratch, so a repeated call does not double the entries. The flag goes up
// only after the list is filled, because waiting views read the list as soon as they see it.
// GetMoreApps hands out a reference to this same vector, so callers should copy entries they keep.
void MoreAppsHandler::GenerateMoreApps() {
    _moreApps.clear();
    std::string error;
    auto list = crosspromo::parseMoreAppData(StorageManager::ReadNow(_jsonLocalPath, ""), error);
    if (!list || list->moreApps.empty()) {
        CanShowMoreApps = false;
        return;
    }
    for (const auto& m : list->moreApps) _moreApps.emplace_back(GetFileName(m.imageLink), m.storeLink);
    CanShowMoreApps = true;
}

}  // namespace Plovik::Modules::MoreApps

using Plovik::Modules::MoreApps::MoreAppsHandler;
ENGINE_COMPONENT(MoreAppsHandler, "Plovik.Modules.MoreApps.MoreAppsHandler") {
    t.field("CanShowMoreApps", &MoreAppsHandler::CanShowMoreApps);
}
