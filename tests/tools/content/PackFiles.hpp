/*
 * Turns files of the built pack into text, JSON values or pixels. Failures come back as values to
 * check: a file that cannot be opened reads as empty text, which parses to a discarded JSON value,
 * and readPng returns false.
 */
#pragma once
// Readers for the content pack's files, shared by the content tests.
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace content_test {

inline std::filesystem::path packDir() { return ENGINE_TEST_CONTENT_DIR; }

inline std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline nlohmann::json readJson(const std::filesystem::path& p) {
    return nlohmann::json::parse(readText(p), nullptr, false);
}

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // top row first
    // Four bytes a pixel: at width 100, pixel (2, 1) starts at byte 408. The coordinates must lie
    // inside the picture.
    const std::uint8_t* at(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
};

inline bool readPng(const std::filesystem::path& p, Picture& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, p.c_str())) return false;
    // libpng converts to this format while reading, whatever colour type the file has.
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    const bool ok = png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

}  // namespace content_test
