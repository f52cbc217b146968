#include "AdsContent.hpp"

#include <fstream>
#include <sstream>

#include "Image.hpp"
#include "SvgRenderer.hpp"

namespace fs = std::filesystem;

namespace content_gen {

namespace {
struct Art {
    const char* name;  // file stem and catalogue address
    int width, height;
};
constexpr Art kArt[] = {{"AdsHouseBanner", 640, 100},
                        {"AdsHouseInterstitial", 1280, 720},
                        {"AdsHouseRewarded", 1280, 720},
                        {"AdsHouseRegional", 1280, 720},
                        {"AdsConsentForm", 1280, 720}};
}  // namespace

std::vector<Location> writeAdsContent(const fs::path& source, const fs::path& out,
                                      std::vector<std::string>& errors) {
    std::vector<Location> locations;
    std::error_code ec;
    fs::create_directories(out / "Sprites/Ads", ec);
    for (const Art& a : kArt) {
        const fs::path svgPath = source / "tools/content_gen/art/ads" / (std::string(a.name) + ".svg");
        std::ifstream in(svgPath, std::ios::binary);
        if (!in) {
            errors.push_back("cannot read art " + svgPath.string());
            continue;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a.width, a.height);
        cairo_t* cr = cairo_create(surface);
        const std::string err = drawSvg(cr, ss.str(), 0, 0, a.width, a.height);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        Image img = imageFromSurface(surface);
        cairo_surface_destroy(surface);
        if (!err.empty()) {
            errors.push_back(std::string(a.name) + ".svg: " + err);
            continue;
        }
        const std::string id = "Sprites/Ads/" + std::string(a.name) + ".png";
        if (!writePng(out / id, img)) {
            errors.push_back("cannot write " + id);
            continue;
        }
        locations.push_back({id, a.name, "sprite", {"Sprites"}});
    }
    return locations;
}

}  // namespace content_gen
