/*
 * Renders the five house-ad and consent pictures by handing their names and sizes to
 * renderArtSprites.
 */
#include "AdsContent.hpp"

#include "ArtSprites.hpp"
#include "Image.hpp"
#include "SvgRenderer.hpp"

namespace fs = std::filesystem;

namespace content_gen {

namespace {
// Each name must match an SVG file's stem under art/ads and is also the catalogue address, so
// renaming one changes both.
const std::vector<ArtSprite> kArt = {{"AdsHouseBanner", 640, 100},
                                     {"AdsHouseInterstitial", 1280, 720},
                                     {"AdsHouseRewarded", 1280, 720},
                                     {"AdsHouseRegional", 1280, 720},
                                     {"AdsConsentForm", 1280, 720}};
}  // namespace

std::vector<Location> writeAdsContent(const fs::path& source, const fs::path& out,
                                      std::vector<std::string>& errors) {
    return renderArtSprites(source / "tools/content_gen/art/ads", out, "Ads", kArt, errors);
}

}  // namespace content_gen
