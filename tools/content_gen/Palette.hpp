#pragma once
// The basic tool bar's palettes (colours, glitters, patterns) and the brush pictures.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Image.hpp"

namespace content_gen {

struct PaletteColor {
    std::string name;
    std::array<std::uint8_t, 3> rgb;
};

const std::vector<PaletteColor>& paletteColors();

constexpr int kTextureTile = 256;
int glitterCount();
int patternCount();
std::string glitterName(int index);  // "Gold", "Silver", ...
std::string patternName(int index);  // "RainbowStripes", "PolkaDots", ...

Image colorSwatch(int size);      // white disc, shaded towards the bottom; the image colour tints it
Image swatchRing(int size);       // white ring drawn around the selected entry
Image glitterTexture(int index);  // kTextureTile square, tiles seamlessly
Image patternTexture(int index);  // kTextureTile square, tiles seamlessly
Image hardDiscBrush(int diameter);
Image gradientBrush(int size);  // white, alpha falling from 1 at the centre to 0 at the rim

}  // namespace content_gen
