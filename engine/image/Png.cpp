/*
 * Reads PNG bytes into bottom-up RGBA pictures and writes pictures back as RGBA PNG. Reading has
 * two routes: decodeFast covers common layouts, and files it declines are decoded again from the
 * first byte by libpng, whose errors leave through a long jump. Writing filters rows from the top,
 * compresses them with zlib or libdeflate and wraps the stream into checksummed chunks. PNG starts
 * with the top row and Picture with the bottom one, so file row fy is picture row h - 1 - fy in
 * both directions.
 */
#include "engine/image/Png.hpp"

#include <libdeflate.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.hpp"
#include "engine/platform/FileSystem.hpp"
#include "engine/platform/Paths.hpp"

namespace engine {
namespace {

constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

uint32_t readBE32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void putBE32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// ---- Fast reader: 8-bit RGB or RGBA, not interlaced, no transparency chunk. Everything else (and
// anything this reader does not like) goes to libpng, which then gives the verdict.

enum class Fast { Done, Fallback, Failed };

// Picks whichever of left (a), above (b) and upper left (c) lies closest to a + b - c. The order
// on ties, a then b then c, is part of the PNG format: for a = 11, b = 8, c = 10 the estimate is
// 9, b and c are both 1 away, and b wins.
uint8_t paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    if (pb <= pc) return uint8_t(b);
    return uint8_t(c);
}

// Bytewise a + b and a - b (mod 256), eight bytes per step.
void addBytes(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t n) {
    // Masking off each byte's top bit keeps carries from crossing into the next byte; the top bits
    // are then added by XOR. For 0xFF + 0x02: 0x7F + 0x02 = 0x81, and as the top bits differ, XOR
    // with 0x80 gives 0x01. Each word is loaded before its result is stored, so out may be the
    // same row as a.
    constexpr uint64_t H = 0x8080808080808080ull, L = 0x7f7f7f7f7f7f7f7full;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        uint64_t r = ((x & L) + (y & L)) ^ ((x ^ y) & H);
        std::memcpy(out + i, &r, 8);
    }
    for (; i < n; ++i) out[i] = uint8_t(a[i] + b[i]);
}

void subBytes(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t n) {
    // Setting each top bit of x stops a borrow from reaching the next byte; the XOR then restores
    // the true top bit. For 0x05 - 0x07: 0x85 - 0x07 = 0x7E, and as the original top bits are
    // equal, XOR with 0x80 gives 0xFE, which is -2 mod 256.
    constexpr uint64_t H = 0x8080808080808080ull, L = 0x7f7f7f7f7f7f7f7full;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        uint64_t r = ((x | H) - (y & L)) ^ ((x ^ ~y) & H);
        std::memcpy(out + i, &r, 8);
    }
    for (; i < n; ++i) out[i] = uint8_t(a[i] - b[i]);
}

// Reverses one row's filter from in to out (which may be the same row); prev is the unfiltered row
// above in the file (or null).
bool unfilterRow(uint8_t type, const uint8_t* in, uint8_t* out, const uint8_t* prev, size_t n, int bpp) {
    switch (type) {
        case 0:
            if (in != out) std::memcpy(out, in, n);
            return true;
        case 1:
            // The first pixel has no left neighbour and passes unchanged. Later bytes need the one
            // bpp back already unfiltered, so eight-byte steps as used for Up would read results
            // not yet written.
            for (size_t i = 0; i < size_t(bpp) && i < n; ++i) out[i] = in[i];
            for (size_t i = bpp; i < n; ++i) out[i] = uint8_t(in[i] + out[i - bpp]);
            return true;
        case 2:
            if (prev)
                addBytes(out, in, prev, n);
            else if (in != out)
                std::memcpy(out, in, n);
            return true;
        case 3:
            for (size_t i = 0; i < n; ++i) {
                int left = i >= size_t(bpp) ? out[i - bpp] : 0;
                int up = prev ? prev[i] : 0;
                // The sum is taken as int so it does not wrap: 200 and 100 average to 150, while a
                // byte sum would give 44 and then 22.
                out[i] = uint8_t(in[i] + ((left + up) >> 1));
            }
            return true;
        case 4:
            for (size_t i = 0; i < n; ++i) {
                int left = i >= size_t(bpp) ? out[i - bpp] : 0;
                int up = prev ? prev[i] : 0;
                // With no row above, paeth(left, 0, 0) returns left, so on the file's first row
                // this filter acts like Sub.
                int ul = (prev && i >= size_t(bpp)) ? prev[i - bpp] : 0;
                out[i] = uint8_t(in[i] + paeth(left, up, ul));
            }
            return true;
        default:
            return false;
    }
}

// Walks the chunks collecting IDAT data, inflates it in one call and unfilters it row by row.
// Fallback leaves the file to libpng, Failed is returned just for an unknown row filter, and out
// is assigned on success alone.
Fast decodeFast(std::span<const uint8_t> in, Picture& out, std::string& error) {
    // The minimum is the signature plus a complete IHDR chunk: 4 length + 4 type + 13 body + 4 CRC
    // = 25 bytes.
    if (in.size() < 8 + 25 || std::memcmp(in.data(), kSignature, 8) != 0) return Fast::Fallback;
    size_t pos = 8;
    uint32_t w = 0, h = 0;
    int colorType = -1;
    std::vector<uint8_t> idat;
    bool sawEnd = false;
    while (pos + 12 <= in.size()) {
        uint32_t len = readBE32(in.data() + pos);
        // The loop condition guarantees 12 bytes from pos, so this subtraction cannot wrap.
        if (len > in.size() - pos - 12) return Fast::Fallback;  // truncated: libpng words the error
        const uint8_t* type = in.data() + pos + 4;
        const uint8_t* body = type + 4;
        uint32_t crc = readBE32(body + len);
        // The CRC covers type and body but not the length field, hence len + 4.
        if (libdeflate_crc32(0, type, len + 4) != crc) return Fast::Fallback;
        // Only the chunk right after the signature sits at 8, so w, h and colorType are set before
        // another chunk is accepted.
        if (pos == 8) {
            if (std::memcmp(type, "IHDR", 4) != 0 || len != 13) return Fast::Fallback;
            w = readBE32(body);
            h = readBE32(body + 4);
            int depth = body[8];
            colorType = body[9];
            if (depth != 8 || (colorType != 2 && colorType != 6) || body[10] || body[11] || body[12])
                return Fast::Fallback;
            if (w == 0 || h == 0 || w > uint32_t(kPngMaxDimension) || h > uint32_t(kPngMaxDimension))
                return Fast::Fallback;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // A file may split its compressed stream over several IDAT chunks at arbitrary points,
            // so the bodies are joined before inflating.
            idat.insert(idat.end(), body, body + len);
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            return Fast::Fallback;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            sawEnd = true;
            break;
        } else if (!(type[0] & 0x20)) {
            // Bit 0x20 marks a lower-case first letter, meaning an optional chunk that may be
            // skipped. PLTE has it clear, so an RGB file with a suggested palette also ends here.
            return Fast::Fallback;  // an unknown critical chunk
        }
        pos += size_t(len) + 12;
    }
    if (!sawEnd || idat.empty()) return Fast::Fallback;
    const int bpp = colorType == 6 ? 4 : 3;
    const size_t rowBytes = size_t(w) * bpp;
    // Each row carries one filter byte. A 1000 x 1000 RGBA picture expects 4001 * 1000 = 4001000
    // bytes, so the test below falls back when IDAT holds fewer than 3812 bytes.
    const size_t expected = (rowBytes + 1) * h;
    // Deflate expands at most about 1032 to 1: a small file claiming a huge picture is not worth
    // allocating for (libpng then reports it).
    if (expected / 1032 > idat.size() + 64) return Fast::Fallback;
    std::unique_ptr<uint8_t[]> raw(new uint8_t[expected]);
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    if (!d) return Fast::Fallback;
    size_t actual = 0;
    libdeflate_result r =
        libdeflate_zlib_decompress(d, idat.data(), idat.size(), raw.get(), expected, &actual);
    libdeflate_free_decompressor(d);
    // Passing &actual lets a stream that ends early count as success, so the length has to be
    // compared too.
    if (r != LIBDEFLATE_SUCCESS || actual != expected) return Fast::Fallback;

    Picture pic(int(w), int(h), PixelFormat::RGBA8, kUninitialised);
    // Follows the last unfiltered row, in the picture for RGBA and in raw for RGB, because filters
    // refer to the unwidened bytes. Null stands for the missing row above the first.
    const uint8_t* prev = nullptr;
    for (uint32_t fy = 0; fy < h; ++fy) {
        uint8_t* line = raw.get() + fy * (rowBytes + 1);
        uint8_t* dst = pic.row(int(h - 1 - fy));
        // RGBA rows are unfiltered straight into the picture; RGB rows in place, then widened.
        uint8_t* out = bpp == 4 ? dst : line + 1;
        if (!unfilterRow(line[0], line + 1, out, prev, rowBytes, bpp)) {
            error = "bad row filter";
            return Fast::Failed;
        }
        prev = out;
        if (bpp == 3) {
            const uint8_t* s = line + 1;
            for (uint32_t x = 0; x < w; ++x, s += 3, dst += 4) {
                dst[0] = s[0];
                dst[1] = s[1];
                dst[2] = s[2];
                dst[3] = 255;
            }
        }
    }
    out = std::move(pic);
    return Fast::Done;
}

// ---- libpng reader for every other file.

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

struct PngErrorState {
    char message[256];
};

void readFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // pos never passes size, so the subtraction cannot wrap. png_error does not return, so the
    // copy is not reached on a short file.
    if (n > r->size - r->pos) png_error(png, "file is truncated");
    std::memcpy(out, r->data + r->pos, n);
    r->pos += n;
}

void onPngError(png_structp png, png_const_charp msg) {
    auto* st = static_cast<PngErrorState*>(png_get_error_ptr(png));
    std::snprintf(st->message, sizeof st->message, "%s", msg ? msg : "unknown libpng error");
    // libpng requires that its error handler does not return; this lands at the setjmp in
    // decodeWithLibpng.
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Only plain data lives in this frame, so the long jump out of libpng skips no destructor. Rows are
// written into rowPointers (set up by the caller once the size is known through sizeOut).
bool decodeWithLibpng(MemoryReader* reader, PngErrorState* err,
                      uint8_t* (*allocate)(void*, uint32_t, uint32_t), void* ctx) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, err, onPngError, onPngWarning);
    if (!png) {
        std::snprintf(err->message, sizeof err->message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // Set after setjmp and read after the long jump, so it must be volatile to be freed there.
    png_bytep* volatile rows = nullptr;
    // An error raised in the calls below resumes here. rows may still be null then, and freeing
    // null does nothing.
    if (!info || setjmp(png_jmpbuf(png))) {
        std::free(rows);
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_set_user_limits(png, kPngMaxDimension, kPngMaxDimension);
    png_set_read_fn(png, reader, readFromMemory);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
    // These requests bring the colour types to 8-bit RGBA: palette, grey and 16-bit samples are
    // converted, tRNS becomes alpha, and the filler supplies 0xff where no alpha exists. They must
    // come before png_read_update_info, which works out the resulting row size.
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row pointers below assume 4 bytes per pixel; with longer rows libpng would write past
    // them.
    if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected row size after conversion");
    uint8_t* pixels = allocate(ctx, w, h);
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
    if (!rows || !pixels) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels + size_t(h - 1 - y) * w * 4;  // bottom-up
    // Fills the picture through the row pointers and runs the repeated passes of an interlaced
    // file itself.
    png_read_image(png, const_cast<png_bytep*>(rows));
    png_read_end(png, nullptr);
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Replaces the caller's Picture and returns its buffer. The object lives in decodePng, so an error
// jump in decodeWithLibpng does not lose it.
uint8_t* allocatePicture(void* ctx, uint32_t w, uint32_t h) {
    auto* pic = static_cast<Picture*>(ctx);
    *pic = Picture(int(w), int(h), PixelFormat::RGBA8, kUninitialised);
    return pic->data();
}

// ---- Writer.

// Filters one row into out (filter byte first), choosing between Sub and Up by the smaller sum of
// absolute residuals: on saved pages (flat areas, lines) this costs one pass and keeps most bytes 0.
void filterRow(const uint8_t* row, const uint8_t* prev, size_t n, uint8_t* out,
               std::vector<uint8_t>& scratch) {
    constexpr int bpp = 4;
    uint8_t* sub = scratch.data();
    uint32_t sumSub = 0, sumUp = 0;
    for (size_t i = 0; i < n; ++i) {
        // The first four bytes have no left pixel and subtract 0. Residuals are weighed as signed
        // distances: 255 stands for -1 and adds 1 to the sum, not 255.
        uint8_t s = uint8_t(row[i] - (i >= bpp ? row[i - bpp] : 0));
        sub[i] = s;
        sumSub += s < 128 ? s : 256 - s;
    }
    // Without a row above, Sub is taken with no comparison.
    if (!prev) {
        out[0] = 1;
        std::memcpy(out + 1, sub, n);
        return;
    }
    // Up is built directly in the output, so only a win for Sub costs a copy; a tie keeps Up.
    uint8_t* up = out + 1;
    for (size_t i = 0; i < n; ++i) {
        uint8_t u = uint8_t(row[i] - prev[i]);
        up[i] = u;
        sumUp += u < 128 ? u : 256 - u;
    }
    if (sumUp <= sumSub) {
        out[0] = 2;
    } else {
        out[0] = 1;
        std::memcpy(out + 1, sub, n);
    }
}

void appendChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t len) {
    putBE32(out, uint32_t(len));
    // Kept as an index because the inserts may reallocate out. The CRC starts at the type and
    // leaves out the length.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (len) out.insert(out.end(), data, data + len);
    putBE32(out, libdeflate_crc32(0, out.data() + start, len + 4));
}

}  // namespace

// Tries decodeFast first; only Fallback gives libpng a turn, while Failed is final. A failure is
// logged here with the name, and the result's picture stays unset even if pic was already
// allocated.
PngDecodeResult decodePng(std::span<const uint8_t> bytes, std::string_view name) {
    PngDecodeResult result;
    Picture pic;
    std::string error;
    Fast f = decodeFast(bytes, pic, error);
    if (f == Fast::Done) {
        result.picture = std::move(pic);
        return result;
    }
    if (f == Fast::Fallback) {
        MemoryReader reader{bytes.data(), bytes.size(), 0};
        PngErrorState err{};
        if (decodeWithLibpng(&reader, &err, allocatePicture, &pic)) {
            result.picture = std::move(pic);
            return result;
        }
        error = err.message;
    }
    result.error = error.empty() ? "unreadable PNG" : error;
    log::error(format("PNG {0} could not be read: {1}", name, result.error));
    return result;
}

PngDecodeResult readPngFile(const std::string& path) {
    // A folder opens as a stream on Linux, and reading it throws: refused here.
    std::error_code ec;
    std::ifstream f;
    // The error_code overload reports a missing path as false instead of throwing, which leaves f
    // closed for the next test.
    if (std::filesystem::is_regular_file(path, ec)) f.open(path, std::ios::binary);
    if (!f.is_open()) {
        PngDecodeResult r;
        r.error = "cannot open file";
        log::error(format("PNG {0} could not be read: {1}", path, r.error));
        return r;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return decodePng(bytes, path);
}

std::vector<uint8_t> encodePng(const Picture& picture, PngEncodeOptions options) {
    if (picture.empty()) {
        log::error("PNG encode: the picture is empty");
        return {};
    }
    const Picture* src = &picture;
    Picture rgba;
    if (picture.format() != PixelFormat::RGBA8) {
        // R8 becomes white with the value as alpha, so the code below has a single layout to
        // write. rgba must outlive src, which points to it.
        rgba = picture.converted(PixelFormat::RGBA8);
        src = &rgba;
    }
    const int w = src->width(), h = src->height();
    const size_t n = src->rowBytes();
    // libdeflate accepts levels 0 to 12. Level 1 tries zlib first and reaches libdeflate only if
    // that result is dropped.
    const int level = std::clamp(options.level, 0, 12);
    std::vector<uint8_t> z;
    if (level == 1) {
        // Up filter and zlib's run-length deflate: on saved pages (flat areas, repeated rows) this is
        // several times faster than full deflate and still smaller than its fastest level.
        z_stream zs{};
        if (deflateInit2(&zs, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) {
            log::error("PNG encode: out of memory");
            return {};
        }
        z.resize(deflateBound(&zs, uLong((n + 1) * size_t(h))));
        zs.next_out = z.data();
        zs.avail_out = uInt(z.size());
        std::vector<uint8_t> line(n + 1);
        int rc = Z_OK;
        for (int fy = 0; fy < h && rc == Z_OK; ++fy) {
            const uint8_t* row = src->row(h - 1 - fy);
            if (fy == 0) {
                line[0] = 0;
                std::memcpy(line.data() + 1, row, n);
            } else {
                // Row 0 is the bottom, so the row above y = h - 1 - fy is y + 1 = h - fy: with h =
                // 4 and fy = 1 the row is 2 and prev is 3.
                const uint8_t* prev = src->row(h - fy);
                line[0] = 2;
                subBytes(line.data() + 1, row, prev, n);
            }
            zs.next_in = line.data();
            zs.avail_in = uInt(line.size());
            // Z_FINISH goes with the last row to end the stream; its Z_STREAM_END is folded into
            // Z_OK so rc has one success value.
            rc = deflate(&zs, fy == h - 1 ? Z_FINISH : Z_NO_FLUSH);
            if (rc == Z_STREAM_END) rc = Z_OK;
        }
        size_t produced = zs.total_out;
        deflateEnd(&zs);
        // An error empties z, which sends the picture to the libdeflate path below. So does a
        // result above an eighth of the filtered size, which for 1000 x 1000 pixels means more
        // than 500125 bytes.
        z.resize(rc == Z_OK ? produced : 0);
        // Noisy pictures (photos) deflate far better with real matching; fall back for them.
        if (z.size() > (n + 1) * size_t(h) / 8) z.clear();
    }
    size_t zn = z.size();
    if (z.empty()) {
        // The rows are filtered afresh into one buffer, because libdeflate compresses a whole
        // stream per call and cannot be fed row by row.
        std::vector<uint8_t> filtered((n + 1) * size_t(h));
        std::vector<uint8_t> scratch(n);
        for (int fy = 0; fy < h; ++fy) {
            int y = h - 1 - fy;  // the file's first row is the picture's top row
            filterRow(src->row(y), fy ? src->row(y + 1) : nullptr, n, filtered.data() + size_t(fy) * (n + 1),
                      scratch);
        }
        libdeflate_compressor* c = libdeflate_alloc_compressor(level);
        if (!c) {
            log::error("PNG encode: out of memory");
            return {};
        }
        z.resize(libdeflate_zlib_compress_bound(c, filtered.size()));
        zn = libdeflate_zlib_compress(c, filtered.data(), filtered.size(), z.data(), z.size());
        libdeflate_free_compressor(c);
        if (zn == 0) {
            log::error("PNG encode: deflate failed");
            return {};
        }
    }
    std::vector<uint8_t> out;
    // Signature 8, IHDR 25, and 12 each for the IDAT framing and IEND make 57 bytes, so 64 avoids
    // a reallocation when there is one IDAT.
    out.reserve(zn + 64);
    out.insert(out.end(), kSignature, kSignature + 8);
    uint8_t ihdr[13];
    auto be = [](uint8_t* p, uint32_t v) {
        p[0] = uint8_t(v >> 24);
        p[1] = uint8_t(v >> 16);
        p[2] = uint8_t(v >> 8);
        p[3] = uint8_t(v);
    };
    be(ihdr, uint32_t(w));
    be(ihdr + 4, uint32_t(h));
    // Depth 8 and colour type 6 (RGBA), then compression, filter method and interlace 0.
    // decodeFast accepts this layout, so such files can take the fast route when read back.
    ihdr[8] = 8;
    ihdr[9] = 6;
    ihdr[10] = ihdr[11] = ihdr[12] = 0;
    appendChunk(out, "IHDR", ihdr, 13);
    // One IDAT chunk up to 2^31 - 1 bytes; larger streams are split.
    for (size_t off = 0; off < zn;) {
        size_t part = std::min<size_t>(zn - off, 0x7fffffff);
        appendChunk(out, "IDAT", z.data() + off, part);
        off += part;
    }
    appendChunk(out, "IEND", nullptr, 0);
    return out;
}

bool writeFileAtomic(const std::string& path, std::span<const uint8_t> bytes) {
    return FileSystem::writeFileAtomic(path, bytes.data(), bytes.size()).ok();
}

bool writePngFile(const std::string& path, const Picture& picture, PngEncodeOptions options) {
    std::vector<uint8_t> bytes = encodePng(picture, options);
    // encodePng has already logged its cause; this entry adds the path. Returning here leaves an
    // existing file untouched, as writing starts only after encoding succeeds.
    if (bytes.empty()) {
        log::error(format("PNG {0} not written: nothing to encode", path));
        return false;
    }
    return FileSystem::writeFileAtomic(path, bytes.data(), bytes.size()).ok();
}

}  // namespace engine
