/*
 * Draws the rings page from each pixel's distance to the centre, then saves and registers it.
 * addRingsPage edits a page list that must already be on disk, so it has to run after that list is
 * written.
 */
#include "RingsPageContent.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

namespace content_gen {

Image ringsPage(int size, int lines) {
    Image img(size, size);
    const double c = (size - 1) / 2.0, half = 4.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double r = std::hypot(x - c, y - c);
            // Distance to the nearest outline, with a one-pixel ramp at its edges.
            const long k = std::clamp(std::lround(r * lines / 1000.0), 1L, static_cast<long>(lines));
            // With 13 lines the outlines are 76.9 pixels apart. A pixel at r = 100 is nearest to k
            // = 1 and 23.1 away, so it stays white; one exactly 4 away gets half ink, grey 128.
            const double d = std::abs(r - static_cast<double>(k) * 1000.0 / lines);
            const double ink = std::clamp(half + 0.5 - d, 0.0, 1.0);
            const auto v = static_cast<std::uint8_t>(std::lround(255.0 * (1.0 - ink)));
            img.set(x, y, v, v, v);
        }
    return img;
}

bool addRingsPage(const std::filesystem::path& out, std::vector<Location>& catalog, std::string& error) {
    namespace fs = std::filesystem;
    const std::string id = "Sprites/Pages/Rings/Rings_1.png";
    fs::create_directories(out / "Sprites/Pages/Rings");
    if (!writePng(out / id, ringsPage(kRingsPageSize, kRingsPageLines))) {
        error = "cannot write " + id;
        return false;
    }
    catalog.push_back({id, "Rings_1", "sprite", {"Sprites"}});
    const fs::path listPath = out / "Json/ColoringPages.json";
    std::ifstream in(listPath);
    // Parsing without exceptions: a missing or broken file gives a discarded value. The picture
    // and the catalogue entry are already in place by then.
    nlohmann::ordered_json list = nlohmann::ordered_json::parse(in, nullptr, false);
    if (list.is_discarded()) {
        error = "cannot read " + listPath.string();
        return false;
    }
    // Replaces an earlier ringsPages entry, so a second run adds no duplicate here.
    list["ringsPages"] = nlohmann::ordered_json::array(
        {{{"number", 1}, {"sprite", "Rings_1"}, {"size", {kRingsPageSize, kRingsPageSize}}}});
    std::ofstream o(listPath, std::ios::binary);
    o << list.dump(2) << "\n";
    if (!o) error = "cannot write " + listPath.string();
    return static_cast<bool>(o);
}

}  // namespace content_gen
