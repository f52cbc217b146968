/*
 * Recognises a picture by its leading bytes, reads its declared size and decodes it to RGBA, and
 * also encodes RGBA pictures as JPEG. decodePicture runs readPictureHeader first, refuses unknown
 * kinds and sizes outside the limit, then hands the same bytes to decodeJpeg or decodePng. Fatal
 * libjpeg errors leave by a long jump, so setjmp must be armed before the library is called. For
 * decoding, runJpegDecode does the work that may jump, while decodeJpeg owns the objects and
 * releases them afterwards.
 */
#include "engine/image/PictureDecode.hpp"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/image/Png.hpp"

namespace engine {

namespace {
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// libjpeg reports fatal errors through a callback that must not return: it jumps back here.
struct JpegError {
    // Must stay the first member: onJpegError casts the jpeg_error_mgr pointer in cinfo->err back
    // to the whole JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onJpegError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

void onJpegMessage(j_common_ptr, int) {}  // warnings (damaged data) are judged by the result

// Kept out of the function with setjmp so no object with a destructor lives across the jump.
bool runJpegDecode(jpeg_decompress_struct& cinfo, JpegError& err, std::span<const uint8_t> bytes,
                   int maxDimension, Picture*& out, std::string& error) {
    // Armed before the first libjpeg call, because even creating the decompressor can raise a
    // fatal error.
    if (setjmp(err.jump)) {
        error = err.message;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        error = "no JPEG header";
        return false;
    }
    // Tested here as well as in decodePicture, so the limit also holds for direct callers of
    // decodeJpeg, and before the picture is allocated.
    if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > unsigned(maxDimension) ||
        cinfo.image_height > unsigned(maxDimension)) {
        error = "declared size " + std::to_string(cinfo.image_width) + " x " +
                std::to_string(cinfo.image_height) + " is over the limit of " + std::to_string(maxDimension);
        return false;
    }
    // jpeg_read_header picks a default output space, so this must come after it and before
    // jpeg_start_decompress.
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    const int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
    // out refers to the caller's pointer, so when a later row jumps out, decodeJpeg can still
    // reach this picture and delete it.
    out = new Picture(w, h, PixelFormat::RGBA8, kUninitialised);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Engine pictures are bottom-up: the file's first row is the picture's top row.
        JSAMPROW row = out->row(h - 1 - static_cast<int>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // A body cut short is padded by libjpeg with a warning; such a picture is not kept.
    if (err.mgr.num_warnings > 0) {
        error = "damaged JPEG data";
        return false;
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}
}  // namespace

PictureKind pictureKind(std::span<const uint8_t> bytes) {
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0) return PictureKind::Png;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return PictureKind::Jpeg;
    return PictureKind::Unknown;
}

PictureHeader readPictureHeader(std::span<const uint8_t> bytes) {
    PictureHeader h;
    switch (pictureKind(bytes)) {
        case PictureKind::Png:
            // The IHDR chunk always comes first: length, "IHDR", width, height.
            if (bytes.size() >= 24 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0) {
                uint32_t w = be32(bytes.data() + 16), hh = be32(bytes.data() + 20);
                // Larger values would not fit an int; the header then keeps kind Unknown and size
                // 0.
                if (w <= 0x7fffffffu && hh <= 0x7fffffffu) {
                    h = {PictureKind::Png, static_cast<int>(w), static_cast<int>(hh)};
                }
            }
            break;
        case PictureKind::Jpeg: {
            // Walk the markers to the first start-of-frame.
            size_t i = 2;
            // Each pass needs four bytes: 0xFF, the marker code and a two-byte length. i starts at
            // 2, just behind the start-of-image marker.
            while (i + 4 <= bytes.size()) {
                if (bytes[i] != 0xFF) break;
                uint8_t m = bytes[i + 1];
                // Extra 0xFF bytes before a marker code are legal padding, so step over one.
                if (m == 0xFF) {
                    ++i;
                    continue;
                }
                size_t len = (size_t(bytes[i + 2]) << 8) | bytes[i + 3];
                // 0xC0 to 0xCF are frame headers except 0xC4 (Huffman tables), 0xC8 (reserved) and
                // 0xCC (arithmetic conditioning).
                const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
                // Byte 4 is the sample precision; height then comes before width, the reverse of
                // PNG. Height bytes 0x01 0xE0 give 480.
                if (sof && i + 9 <= bytes.size()) {
                    int hh = (bytes[i + 5] << 8) | bytes[i + 6];
                    int w = (bytes[i + 7] << 8) | bytes[i + 8];
                    h = {PictureKind::Jpeg, w, hh};
                    break;
                }
                // The length counts its own two bytes, so less than 2 is invalid. A segment at 2
                // with length 16 puts the next marker at 2 + 2 + 16 = 20.
                if (len < 2) break;
                i += 2 + len;
            }
            break;
        }
        case PictureKind::Unknown:
            break;
    }
    return h;
}

PictureDecodeResult decodeJpeg(std::span<const uint8_t> bytes, std::string_view name, int maxDimension) {
    PictureDecodeResult r;
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    // jpeg_std_error fills the whole handler table, so the replacements must come after it.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = &onJpegError;
    err.mgr.emit_message = &onJpegMessage;
    Picture* out = nullptr;
    std::string error;
    const bool ok = runJpegDecode(cinfo, err, bytes, maxDimension, out, error);
    jpeg_destroy_decompress(&cinfo);
    if (ok && out) r.picture = std::move(*out);
    delete out;
    if (!ok) r.error = std::string(name) + ": " + (error.empty() ? "not a JPEG" : error);
    return r;
}

PictureDecodeResult decodePicture(std::span<const uint8_t> bytes, std::string_view name, int maxDimension) {
    PictureDecodeResult r;
    const PictureHeader header = readPictureHeader(bytes);
    if (header.kind == PictureKind::Unknown) {
        r.error = std::string(name) + ": not a PNG or JPEG picture";
        return r;
    }
    if (header.width <= 0 || header.height <= 0 || header.width > maxDimension ||
        header.height > maxDimension) {
        r.error = std::string(name) + ": declared size " + std::to_string(header.width) + " x " +
                  std::to_string(header.height) + " is over the limit of " + std::to_string(maxDimension);
        return r;
    }
    if (header.kind == PictureKind::Jpeg) return decodeJpeg(bytes, name, maxDimension);
    PngDecodeResult png = decodePng(bytes, name);
    if (!png.ok()) {
        r.error = std::string(name) + ": " + (png.error.empty() ? "damaged PNG" : png.error);
        return r;
    }
    r.picture = std::move(png.picture);
    return r;
}

std::vector<uint8_t> encodeJpeg(const Picture& picture, int quality) {
    if (picture.empty() || picture.format() != PixelFormat::RGBA8) return {};
    jpeg_compress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = &onJpegError;
    // A null buffer with size 0 makes jpeg_mem_dest allocate its own with malloc, which is why
    // std::free releases it.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> bytes;
    if (setjmp(err.jump) == 0) {
        jpeg_create_compress(&cinfo);
        jpeg_mem_dest(&cinfo, &out, &size);
        cinfo.image_width = static_cast<JDIMENSION>(picture.width());
        cinfo.image_height = static_cast<JDIMENSION>(picture.height());
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_EXT_RGBA;
        // Derives its defaults from in_color_space, so that must already be set; jpeg_set_quality
        // then adjusts the tables and has to follow.
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, quality, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        for (int y = picture.height() - 1; y >= 0; --y) {
            JSAMPROW row = const_cast<JSAMPROW>(picture.row(y));
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        // jpeg_finish_compress flushes the last bytes and sets out and size, so copying earlier
        // would miss data.
        bytes.assign(out, out + size);
    }
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return bytes;
}

}  // namespace engine
