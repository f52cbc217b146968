#pragma once
// The mini-game framework's pictures (transparent sprites from art/minigames) and synthesised
// sounds: the star pair, the balloon, the big button, the tutorial hand; tap, pop, hum and victory.
#include <filesystem>
#include <string>
#include <vector>

#include "Catalog.hpp"

namespace content_gen {

// Writes the files under out and appends their catalogue locations; returns the problems found.
std::vector<std::string> writeMiniGameContent(const std::filesystem::path& source,
                                              const std::filesystem::path& out,
                                              std::vector<Location>& catalog);

}  // namespace content_gen
