#pragma once
// The 3D models of the content pack, built from primitives and written as glTF binary files (.glb),
// identical bytes run to run.
#include <filesystem>
#include <string>
#include <vector>

#include "Catalog.hpp"

namespace content_gen {

// Writes the models described in artDir/models/*.json (in file-name order) under out; returns their
// catalogue entries ("model") and adds a message to errors for anything that could not be written.
std::vector<Location> writeModelsContent(const std::filesystem::path& out,
                                         const std::filesystem::path& artDir,
                                         std::vector<std::string>& errors);

}  // namespace content_gen
