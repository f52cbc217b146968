#pragma once
// Load states of the ad viewers and the banner sizes scene data can ask for.

enum class AdLoadState { None = 0, Loading = 1, Loaded = 2, Failed = 3, Showing = 4 };

// Any other value is the standard banner.
enum class BannerAdSizeEnum { Banner = 0, MediumRectangle = 2, LeaderBoard = 4, AdaptiveBanner = 5 };

// A data-asset type without fields (ads settings live on the components).
struct AdsPreferencesSO {};
