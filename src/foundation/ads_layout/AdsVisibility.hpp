#pragma once
// Whether a banner-aware screen lays itself out for ads: ads are visible exactly when the single
// ads-off switch is off. With no ads service in the scene no banner can show, so ads count as
// switched off (one log line per ask).
#include "foundation/ServiceHandlers.hpp"

namespace ads_layout {

// The ads service of the loaded scenes, or null.
IAdsHandler* FindAds();
bool AdsVisible();

}  // namespace ads_layout
