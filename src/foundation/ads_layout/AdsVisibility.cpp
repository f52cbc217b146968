/*
 * Searches the world for the ads service afresh on each call, keeping no cached pointer, and turns
 * its switched-off answer into a visible one.
 */
#include "foundation/ads_layout/AdsVisibility.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"

namespace ads_layout {

IAdsHandler* FindAds() { return engine::World::get().findFirst<IAdsHandler>(true); }

bool AdsVisible() {
    IAdsHandler* ads = FindAds();
    if (!ads) {
        engine::log::info("No ads service in the scene; ads count as switched off");
        return false;
    }
    return !ads->AreAdsSwitchedOff();
}

}  // namespace ads_layout
