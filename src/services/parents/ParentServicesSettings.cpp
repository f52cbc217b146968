#include "services/parents/ParentServicesSettings.hpp"

#include "engine/core/World.hpp"
#include "engine/platform/DeviceInfo.hpp"

std::string ParentServicesSettings::StoreAppPageLink() const {
    return storeAppPagePrefix + engine::DeviceInfo::packageId();
}

ParentServicesSettings& ParentServicesSettings::get() {
    static ParentServicesSettings s;
    return s;
}

void ParentServicesSettings::reset() { get() = ParentServicesSettings{}; }

[[maybe_unused]] static const bool kParentSettingsReset =
    (engine::registerStaticReset([] { ParentServicesSettings::reset(); }), true);
