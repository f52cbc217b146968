/*
 * Checks the PNG encoder and decoder against libpng, so an error that both of our sides share
 * would still show. Pictures encoded here are read back by libpng and by our decoder, and files
 * written by libpng go through our decoder. PNG stores the top row first while a Picture has row 0
 * at the bottom, so coordinates are flipped between the two. The later tests cover damaged input,
 * where an error must come without a picture, and replacing files on disk.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/Log.hpp"
#include "engine/image/Png.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A PNG written by libpng itself, rows given top row first.
std::vector<uint8_t> libpngWrite(int w, int h, int colorType, int depth, bool interlace,
                                 const std::vector<std::vector<uint8_t>>& rowsTopFirst,
                                 const std::vector<png_color>& palette = {},
                                 const std::vector<uint8_t>& trns = {}) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep d, png_size_t n) {
            // libpng hands back the &out pointer given above, so each block of output is appended
            // to that vector.
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), d, d + n);
        },
        nullptr);
    png_set_IHDR(png, info, w, h, depth, colorType, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency must be set before png_write_info, which writes those chunks ahead
    // of the image data.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!trns.empty()) png_set_tRNS(png, info, trns.data(), int(trns.size()), nullptr);
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    // These are pointers into the caller's rows, not copies. The cast is needed only because
    // libpng takes non-const row pointers; writing does not change the pixels.
    for (auto& r : rowsTopFirst) rows.push_back(const_cast<png_bytep>(r.data()));
    // Takes the whole image at once and goes through the interlace passes itself, so both modes
    // share this call.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The file's rows through libpng as RGBA, top row first.
std::vector<std::vector<uint8_t>> libpngReadRows(const std::vector<uint8_t>& file, int& w, int& h) {
    png_image img;
    // libpng's simplified API needs the struct cleared and its version set before the first call.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&img, file.data(), file.size()));
    // Set between begin and finish, this asks libpng to convert to 8-bit RGBA. The buffer size
    // below depends on it, so it has to come first.
    img.format = PNG_FORMAT_RGBA;
    w = int(img.width);
    h = int(img.height);
    std::vector<uint8_t> buf(PNG_IMAGE_SIZE(img));
    // A row stride of 0 means tightly packed rows, which is why row y starts at y * w * 4 below.
    EXPECT_TRUE(png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr));
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < h; ++y) rows.emplace_back(buf.begin() + y * w * 4, buf.begin() + (y + 1) * w * 4);
    return rows;
}

uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the constant is
        // applied without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Marks differ between opposite corners, so a flip, a mirror or swapped red and blue cannot give
// the same picture.
Picture asymmetric() {
    Picture p(5, 3, PixelFormat::RGBA8, {0, 0, 0, 255});
    p.setPixel(0, 2, {255, 0, 0, 255});  // top-left red
    p.setPixel(4, 0, {0, 0, 255, 128});  // bottom-right half-transparent blue
    p.setPixel(2, 1, {10, 200, 30, 0});  // colour kept under zero alpha
    return p;
}

}  // namespace

TEST(Png, EncodedFileHasThePicturesTopRowFirst) {
    Picture p = asymmetric();
    for (int level : {0, 1, 6, 12}) {
        std::vector<uint8_t> file = encodePng(p, {level});
        int w = 0, h = 0;
        auto rows = libpngReadRows(file, w, h);
        ASSERT_EQ(w, 5);
        ASSERT_EQ(h, 3);
        EXPECT_EQ(rows[0][0], 255) << "top row of the file is the picture's top row";
        // File row 2 is picture row 0. Pixel 4 starts at byte 16, so + 2 is its blue and + 3 its
        // alpha.
        EXPECT_EQ(rows[2][4 * 4 + 2], 255);
        EXPECT_EQ(rows[2][4 * 4 + 3], 128);
        PngDecodeResult back = decodePng(file);
        ASSERT_TRUE(back.ok()) << back.error;
        // Full equality includes the pixel with zero alpha, so the encoder may not discard hidden
        // colour.
        EXPECT_EQ(*back.picture, p) << "level " << level;
    }
}

TEST(Png, DecodesEveryColourTypeDepthAndInterlace) {
    // A 3 x 2 picture: top row (white, grey 0x80, black), bottom row (red-ish by type).
    struct Case {
        const char* name;
        int type, depth;
        bool interlace;
        std::vector<std::vector<uint8_t>> rows;
        Color32 topLeft, bottomRight;
        std::vector<png_color> palette;
        std::vector<uint8_t> trns;
    };
    // Rows are raw file bytes. Samples below 8 bits are packed from the high bits down, so three
    // pixels take one byte at depth 2 and two bytes at depth 4. Grey is stretched to the full
    // range, so 2 out of 3 becomes 170. Palette entries beyond the end of the transparency list
    // are opaque.
    const std::vector<Case> cases = {
        {"rgba8",
         PNG_COLOR_TYPE_RGBA,
         8,
         false,
         {{1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 9, 8, 7, 6}},
         {1, 2, 3, 4},
         {9, 8, 7, 6}},
        {"rgb8 interlaced",
         PNG_COLOR_TYPE_RGB,
         8,
         true,
         {{1, 2, 3, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 9, 8, 7}},
         {1, 2, 3, 255},
         {9, 8, 7, 255}},
        {"rgba16",
         PNG_COLOR_TYPE_RGBA,
         16,
         false,
         {{0xff, 0xff, 0, 0, 0x80, 0x80, 0xff, 0xff, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x10}},
         {255, 0, 128, 255},
         {0, 0, 0, 16}},
        {"grey8",
         PNG_COLOR_TYPE_GRAY,
         8,
         false,
         {{7, 0, 0}, {0, 0, 200}},
         {7, 7, 7, 255},
         {200, 200, 200, 255}},
        {"grey2",
         PNG_COLOR_TYPE_GRAY,
         2,
         false,
         {{0xc0}, {0x02 << 2}},
         {255, 255, 255, 255},
         {170, 170, 170, 255}},
        {"grey+alpha8 interlaced",
         PNG_COLOR_TYPE_GRAY_ALPHA,
         8,
         true,
         {{5, 6, 0, 0, 0, 0}, {0, 0, 0, 0, 50, 60}},
         {5, 5, 5, 6},
         {50, 50, 50, 60}},
        {"palette4 with transparency",
         PNG_COLOR_TYPE_PALETTE,
         4,
         false,
         {{0x10, 0x00}, {0x00, 0x20}},
         {40, 50, 60, 0},
         {70, 80, 90, 255},
         {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}},
         {255, 0}},
    };
    for (const Case& c : cases) {
        auto file = libpngWrite(3, 2, c.type, c.depth, c.interlace, c.rows, c.palette, c.trns);
        PngDecodeResult r = decodePng(file, c.name);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.error;
        ASSERT_EQ(r.picture->format(), PixelFormat::RGBA8);
        EXPECT_EQ(r.picture->width(), 3);
        // The picture is two rows high with row 0 at the bottom, so the file's top-left is (0, 1)
        // and its bottom-right is (2, 0).
        EXPECT_EQ(r.picture->pixel(0, 1), c.topLeft) << c.name;
        EXPECT_EQ(r.picture->pixel(2, 0), c.bottomRight) << c.name;
    }
}

TEST(Png, NoisyAndFlatPicturesRoundTripThroughBothCodecs) {
    // Noise, flat runs and repeated rows exercise every row filter libpng picks and both of our
    // writer's paths (the run-length one and its fall-back for noisy pictures).
    std::mt19937 rng(3);
    // The generator has a fixed seed, so each run tests the same pictures and a failure can be
    // repeated.
    for (bool noisy : {false, true}) {
        Picture p(37, 23, PixelFormat::RGBA8, {10, 20, 30, 255});
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x)
                if (noisy || (x * y) % 7 == 0)
                    p.setPixel(x, y, {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())});
        for (int level : {1, 6}) {
            PngDecodeResult r = decodePng(encodePng(p, {level}));
            ASSERT_TRUE(r.ok());
            EXPECT_EQ(*r.picture, p) << noisy << " " << level;
        }
        std::vector<std::vector<uint8_t>> rows;
        // Walks from row 22 down to 0 because the libpng helper wants the top row first.
        for (int y = 22; y >= 0; --y) rows.emplace_back(p.row(y), p.row(y) + p.rowBytes());
        PngDecodeResult r = decodePng(libpngWrite(37, 23, PNG_COLOR_TYPE_RGBA, 8, false, rows));
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(*r.picture, p) << noisy;
    }
}

TEST(Png, DamagedFilesAreRefusedWithAnErrorAndNoPicture) {
    Picture p(40, 30, PixelFormat::RGBA8, {1, 2, 3, 255});
    // The picture is 40 wide but 30 high, so the row wraps with i % 30. The largest red is 39 * 5
    // = 195, within a byte.
    for (int i = 0; i < 40; ++i) p.setPixel(i, i % 30, {uint8_t(i * 5), 9, 200, 255});
    const std::vector<uint8_t> good = encodePng(p);
    const std::vector<uint8_t> viaLibpng = [&] {
        std::vector<std::vector<uint8_t>> rows(30, std::vector<uint8_t>(40 * 3, 77));
        return libpngWrite(40, 30, PNG_COLOR_TYPE_RGB, 8, true, rows);
    }();
    std::vector<std::pair<std::string, std::vector<uint8_t>>> bad;
    bad.push_back({"empty", {}});
    bad.push_back({"not a png", std::vector<uint8_t>(100, 'x')});
    // The cuts fall right after the 8-byte signature, inside the header chunk, half-way, one byte
    // before the 12-byte end chunk, and on the very last byte. Even that last missing byte must be
    // refused.
    for (size_t cut : {size_t(8), size_t(20), good.size() / 2, good.size() - 13, good.size() - 1})
        bad.push_back({"truncated at " + std::to_string(cut), {good.begin(), good.begin() + long(cut)}});
    bad.push_back(
        {"interlaced truncated", {viaLibpng.begin(), viaLibpng.begin() + long(viaLibpng.size() / 2)}});
    {
        auto f = good;
        f[f.size() - 20] ^= 0x55;  // inside the image data: checksums fail
        bad.push_back({"corrupt data", f});
    }
    {
        // Over-large: 9000 x 4 declared, with a correct header checksum.
        auto f = good;
        // The width is stored high byte first at offset 16: 0x2328 = 9000.
        f[16] = 0, f[17] = 0, f[18] = 0x23, f[19] = 0x28;
        // The checksum covers the chunk type and its 13 data bytes, 4 + 13 = 17 from offset 12,
        // and is stored right after them at 29. With the old checksum the file would be refused as
        // corrupt and the size limit never reached.
        uint32_t crc = crc32(f.data() + 12, 17);
        f[29] = uint8_t(crc >> 24), f[30] = uint8_t(crc >> 16), f[31] = uint8_t(crc >> 8),
        f[32] = uint8_t(crc);
        bad.push_back({"over-large", f});
    }
    for (auto& [name, bytes] : bad) {
        // A new capture each round keeps a message from an earlier file from satisfying the check
        // for this one.
        log::Capture cap;
        PngDecodeResult r = decodePng(bytes, name);
        EXPECT_FALSE(r.ok()) << name;
        EXPECT_FALSE(r.picture.has_value()) << name;
        EXPECT_FALSE(r.error.empty()) << name;
        EXPECT_TRUE(cap.contains(LogLevel::Error, name)) << name;
    }
}

TEST(Png, FilesAreWrittenAtomically) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("png_atomic_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // The sub folder does not exist yet, so the first write also has to create it.
    std::string path = (dir / "sub" / "page.png").string();
    Picture a(4, 4, PixelFormat::RGBA8, {255, 0, 0, 255});
    ASSERT_TRUE(writePngFile(path, a));
    Picture b(2, 3, PixelFormat::RGBA8, {0, 255, 0, 255});
    ASSERT_TRUE(writePngFile(path, b));  // replaces the old file
    PngDecodeResult r = readPngFile(path);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r.picture, b);
    int files = 0;
    // Counting all entries finds a left-over temporary file without the test having to know how it
    // is named.
    for (auto& e : fs::directory_iterator(dir / "sub")) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1) << "no temporary file is left behind";

    // A folder in the way of the file: the write fails, is logged, and nothing is left behind.
    fs::create_directories(dir / "blocked.png");
    log::Capture cap;
    EXPECT_FALSE(writePngFile((dir / "blocked.png").string(), a));
    EXPECT_TRUE(cap.contains(LogLevel::Error, "blocked.png"));
    EXPECT_TRUE(fs::is_directory(dir / "blocked.png"));
    files = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++files;
    }
    // The iterator does not go into folders, so the two entries are sub and blocked.png.
    EXPECT_EQ(files, 2);
    fs::remove_all(dir);

    log::Capture missing;
    EXPECT_FALSE(readPngFile((dir / "none.png").string()).ok());
    EXPECT_TRUE(missing.contains(LogLevel::Error, "none.png"));
}

// A 3 x 3 picture whose image data ends early; the fuzzer once found the decoder leaking on it.
TEST(Png, FuzzerRegressionInputsDecodeWithoutLeaking) {
    // Built from the source folder so that the data file is found from any working directory.
    const std::string path =
        std::string(ENGINE_SOURCE_DIR) + "/tests/engine/image/data/fuzz-leak-short-idat.png";
    log::Capture cap;
    PngDecodeResult r = readPngFile(path);
    // Either outcome is accepted for this input, as long as a picture comes exactly with success
    // and a failure carries an error text.
    EXPECT_EQ(r.ok(), r.picture.has_value());
    if (!r.ok()) EXPECT_FALSE(r.error.empty());
}
