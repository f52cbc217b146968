#pragma once
// The nested-rings page: concentric black outlines on white, every ring's box nearly the whole page, the
// page that costs most when memory follows the regions' boxes rather than the page.
#include <filesystem>
#include <string>
#include <vector>

#include "Catalog.hpp"
#include "Image.hpp"

namespace content_gen {

inline constexpr int kRingsPageSize = 2048;
inline constexpr int kRingsPageLines = 13;  // 14 regions: the centre disc, 12 rings and the corners

// Anti-aliased circles of radius (k + 1) / lines x 1000 pixels about the page centre, 8 pixels wide.
Image ringsPage(int size, int lines);

// Writes Sprites/Pages/Rings/Rings_1.png, lists it in Json/ColoringPages.json under "ringsPages" and
// adds its catalogue entry (sprite "Rings_1", label "Sprites") to catalog.
bool addRingsPage(const std::filesystem::path& out, std::vector<Location>& catalog, std::string& error);

}  // namespace content_gen
