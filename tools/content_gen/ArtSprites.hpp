#pragma once
// Sprites rendered from SVG art kept in the repository: each <artDir>/<name>.svg drawn at its size
// (transparent where the art is) into <out>/Sprites/<folder>/<name>.png and catalogued under <name>.
#include <filesystem>
#include <string>
#include <vector>

#include "Catalog.hpp"

namespace content_gen {

struct ArtSprite {
    const char* name;  // file stem and catalogue address
    int width, height;
};

std::vector<Location> renderArtSprites(const std::filesystem::path& artDir, const std::filesystem::path& out,
                                       const std::string& folder, const std::vector<ArtSprite>& art,
                                       std::vector<std::string>& errors);

}  // namespace content_gen
