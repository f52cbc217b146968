#pragma once
// PNG reading (any PNG to RGBA8) and writing (RGBA8), plus atomic PNG file writes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image/Picture.hpp"

namespace engine {

// Largest width or height a PNG may declare; larger files are refused before any pixel is read.
inline constexpr int kPngMaxDimension = 8192;

struct PngDecodeResult {
    std::optional<Picture> picture;  // RGBA8 at the file's size; none on any failure
    std::string error;               // why it failed; empty on success
    bool ok() const { return picture.has_value(); }
};

// Decodes palette, grey, grey+alpha, RGB and RGBA files of 1 to 16 bits, interlaced or not. A
// truncated or corrupt file yields an error and no picture. Failures log one line naming `name`.
PngDecodeResult decodePng(std::span<const uint8_t> bytes, std::string_view name = "png");
PngDecodeResult readPngFile(const std::string& path);

struct PngEncodeOptions {
    // Deflate level: 0 stores, 1 is fastest (the default, tuned for flat saved pages), 12 smallest.
    int level = 1;
};

// Encodes an RGBA8 picture (an R8 picture is written as white with that alpha); the file's top row
// is the picture's top row. Returns an empty vector (and logs) for an empty picture.
std::vector<uint8_t> encodePng(const Picture& picture, PngEncodeOptions options = {});

// FileSystem::writeFileAtomic as a yes or no (kept for callers that need no error kind).
bool writeFileAtomic(const std::string& path, std::span<const uint8_t> bytes);
// Encodes, then writes through FileSystem::writeFileAtomic.
bool writePngFile(const std::string& path, const Picture& picture, PngEncodeOptions options = {});

}  // namespace engine
