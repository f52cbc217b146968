#pragma once
// The shared dialogs' pictures (rendered from art/dialogs/*.svg on transparency) and the star clip.
#include <filesystem>
#include <string>
#include <vector>

#include "Catalog.hpp"

namespace content_gen {
// Writes the files under out and returns their catalogue locations; problems go to errors.
std::vector<Location> writeDialogsContent(const std::filesystem::path& source,
                                          const std::filesystem::path& out, std::vector<std::string>& errors);
}  // namespace content_gen
