#pragma once
// The navigation screens' generated content: the splash and intro videos in the streaming folder.
#include <filesystem>
#include <string>
#include <vector>

#include "Catalog.hpp"

namespace content_gen {
// Writes streaming/Splash.mp4 and streaming/Intro.mp4 and the screens' sprites under out from the
// SVG art in artDir; appends a line per problem to errors. Returns the sprites' catalogue entries.
std::vector<Location> writeNavigationContent(const std::filesystem::path& out,
                                             const std::filesystem::path& artDir,
                                             std::vector<std::string>& errors);
}  // namespace content_gen
