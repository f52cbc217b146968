#pragma once
// The car game: the car (body, wheels, mudguards, two drive buttons), the track tiles (flat, up, down,
// high flat and a puzzle tile with its signal) with sky, hills and ground layers, the mini-game
// template and its one-game activity "Sequence_Car".
#include <filesystem>
#include <string>
#include <vector>

#include "Catalog.hpp"

namespace content_gen {

// Ground height of a track tile at local x in [-10, 10]; kind is "flat", "up", "down" or "high".
double carTrackGround(const std::string& kind, double x);

// Writes the files under out and appends their catalogue locations; returns the problems found.
std::vector<std::string> writeCarGameContent(const std::filesystem::path& source,
                                             const std::filesystem::path& out,
                                             std::vector<Location>& catalog);

}  // namespace content_gen
