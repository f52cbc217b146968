#pragma once
// The core 2D game templates: the puzzle picture cut into slide strips and jigsaw pieces (with their
// slots), and the mini-game templates and one-game activities of the slide puzzle, the parts jigsaw,
// the random-cut jigsaw and the two-lane road.
#include <filesystem>
#include <string>
#include <vector>

#include "Catalog.hpp"

namespace content_gen {

// The slide puzzle's start: the place of each strip, from a seed; never the solved order 0 1 2.
std::vector<int> slideStart(unsigned seed);

// Writes the files under out and appends their catalogue locations; returns the problems found.
std::vector<std::string> writeGameTemplatesContent(const std::filesystem::path& source,
                                                   const std::filesystem::path& out,
                                                   std::vector<Location>& catalog);

}  // namespace content_gen
