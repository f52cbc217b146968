#pragma once
// The asset catalogue manifest of the content pack.
#include <filesystem>
#include <string>
#include <vector>

namespace content_gen {

struct Location {
    std::string id;       // path relative to the pack root
    std::string address;  // short unique name
    std::string type;     // template, sprite, spriteAtlas, text, audio, data, material, picture, mesh
    std::vector<std::string> labels;
};

// Problems that would make a look-up find the wrong asset: unknown types or labels, duplicate ids, an
// address that is a substring of another address of its type, or an address whose first matching
// identifier (in manifest order, same type) is not its own location. Empty when the catalogue is sound.
std::vector<std::string> checkCatalog(const std::vector<Location>& locations);

// Writes {"format": 1, "locations": [...]} in the given order.
bool writeCatalog(const std::filesystem::path& path, const std::vector<Location>& locations);

}  // namespace content_gen
