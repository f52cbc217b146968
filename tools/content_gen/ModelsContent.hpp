#pragma once
// The 3D models of the content pack, built from primitives and written as glTF binary files (.glb),
// identical bytes run to run.
#include <filesystem>
#include <string>
#include <vector>

#include "Catalog.hpp"

namespace content_gen {

// Writes the models under out/Models; returns their catalogue entries ("model") and adds a message to
// errors for anything that could not be written.
std::vector<Location> writeModelsContent(const std::filesystem::path& out, std::vector<std::string>& errors);

}  // namespace content_gen
