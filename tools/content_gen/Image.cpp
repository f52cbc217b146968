/*
 * Turns cairo's premultiplied pixels into straight RGBA bytes and encodes such a buffer as a PNG
 * file through libpng. The two functions share only the layout of Image: four bytes per pixel and
 * rows packed without padding.
 */
#include "Image.hpp"

#include <png.h>

#include <cstdio>

namespace content_gen {

Image imageFromSurface(cairo_surface_t* surface) {
    // Pending drawing has to reach the surface's memory before its pixels are read directly.
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        // The stride counts bytes and can exceed width times four, so each row starts at its own
        // byte offset.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t px = row[x];
            const unsigned a = px >> 24;
            unsigned r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
            // Alpha 0 would divide by zero and 255 needs no change. Otherwise round to nearest:
            // alpha 128 with stored red 64 gives (16320 + 64) / 128 = 128.
            if (a != 0 && a != 255) {
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
            }
            img.set(x, y, static_cast<std::uint8_t>(r > 255 ? 255 : r),
                    static_cast<std::uint8_t>(g > 255 ? 255 : g),
                    static_cast<std::uint8_t>(b > 255 ? 255 : b), static_cast<std::uint8_t>(a));
        }
    }
    return img;
}

bool writePng(const std::filesystem::path& path, const Image& image) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    // libpng reports errors by jumping back here, so this branch frees its structures and closes
    // the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered bytes, so a late write error still returns false.
    return std::fclose(f) == 0;
}

}  // namespace content_gen
