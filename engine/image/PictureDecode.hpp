#pragma once
// Decoding a downloaded or cached picture by its signature (PNG or JPEG), never by a file name or
// a content type. The declared size is read from the header first, so an over-sized picture is
// refused before any pixel is decoded. Any thread.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image/Picture.hpp"

namespace engine {

enum class PictureKind { Unknown, Png, Jpeg };

struct PictureHeader {
    PictureKind kind = PictureKind::Unknown;
    int width = 0;
    int height = 0;
};

struct PictureDecodeResult {
    std::optional<Picture> picture;  // RGBA8, bottom-up like every engine picture
    std::string error;               // empty on success
    bool ok() const { return picture.has_value(); }
};

PictureKind pictureKind(std::span<const uint8_t> bytes);
// The kind and declared size; kind Unknown (size 0) when the header cannot be read.
PictureHeader readPictureHeader(std::span<const uint8_t> bytes);
// JPEG (baseline or progressive, grey, YCbCr or CMYK) to RGBA8; no partial picture on damage.
PictureDecodeResult decodeJpeg(std::span<const uint8_t> bytes, std::string_view name, int maxDimension);
// PNG or JPEG by signature; a width or height above maxDimension is refused from the header.
PictureDecodeResult decodePicture(std::span<const uint8_t> bytes, std::string_view name, int maxDimension);

// Baseline JPEG of an RGBA8 picture (alpha dropped), for generated content and tests.
std::vector<uint8_t> encodeJpeg(const Picture& picture, int quality = 90);

}  // namespace engine
