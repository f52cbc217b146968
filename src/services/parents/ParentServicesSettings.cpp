/*
 * Keeps one settings object for the whole process and builds the store link: a non-empty project
 * setting wins, otherwise the package identifier follows the prefix.
 */
#include "services/parents/ParentServicesSettings.hpp"

#include "engine/core/ProjectSettings.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "foundation/PluginManager.hpp"

std::string ParentServicesSettings::StoreAppPageLink() const {
    if (!engine::ProjectSettings::get().setting(STORE_APP_PAGE_URL_SETTING).empty())
        return PluginManager::StoreSetting(STORE_APP_PAGE_URL_SETTING);
    return storeAppPagePrefix + engine::DeviceInfo::packageId();
}

ParentServicesSettings& ParentServicesSettings::get() {
    static ParentServicesSettings s;
    return s;
}

// Assigns into the same object, so references obtained earlier from get() stay valid.
void ParentServicesSettings::reset() { get() = ParentServicesSettings{}; }

[[maybe_unused]] static const bool kParentSettingsReset =
    (engine::registerStaticReset([] { ParentServicesSettings::reset(); }), true);
