#pragma once
// The loading overlay's generated art and its animator: a curtain that grows from the centre to
// cover the screen (its events report the start and the full cover) and shrinks away to reveal it.
#include <filesystem>
#include <string>
#include <vector>

#include "Catalog.hpp"

namespace content_gen {

// Writes the overlay's pictures and controller under out; returns their catalogue entries and adds
// a message to errors for anything that could not be written.
std::vector<Location> writeOverlayContent(const std::filesystem::path& out, std::vector<std::string>& errors);

}  // namespace content_gen
