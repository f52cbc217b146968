#pragma once
// The house-ad cards, the banner strip and the consent form background (art/ads/*.svg).
#include <filesystem>
#include <string>
#include <vector>

#include "Catalog.hpp"

namespace content_gen {
// Writes the files under out and returns their catalogue locations; problems go to errors.
std::vector<Location> writeAdsContent(const std::filesystem::path& source, const std::filesystem::path& out,
                                      std::vector<std::string>& errors);
}  // namespace content_gen
