#pragma once
// The vehicle, sticker and painting-page colouring screens' content: vehicle line art (body, rear
// wheel, front wheel) and the colour-and-drive activities with their three part engines; sticker
// pictures with their outlines, the sticker book page stand-in (scene 12) and the sticker colouring
// scene (13); a three-part test character and the painting page (scene 7).
#include <filesystem>
#include <string>
#include <vector>

#include "Catalog.hpp"

namespace content_gen {

// Writes under out; returns the catalogue entries of what it wrote; problems go to errors.
std::vector<Location> writeColoringScreensContent(const std::filesystem::path& out,
                                                  std::vector<std::string>& errors);

}  // namespace content_gen
