/*
 * Checks colour conversion, the Picture pixel store, HTML colour parsing and resizing on small
 * pictures whose results can be worked out by hand. Row 0 is the bottom row, and that order
 * decides the offsets and coordinates expected here. Out-of-range pixels, clipped copies and zero
 * sizes are part of the contract and are tested as ordinary input.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/image/ColorConvert.hpp"
#include "engine/image/HtmlColor.hpp"
#include "engine/image/Picture.hpp"
#include "engine/image/Resize.hpp"

using namespace engine;

TEST(ColorConvert, FloatToByteClampsAndRoundsHalfToEven) {
    struct Case {
        float in;
        uint8_t out;
    };
    const Case cases[] = {
        {0.f, 0},           {1.f, 255}, {-0.5f, 0}, {7.f, 255}, {NAN, 0}, {0.5f, 128},  // 127.5 -> 128 (even)
        {0.5f / 255, 0},                                                                // 0.5 -> 0 (even)
        {1.5f / 255, 2},                                                                // 1.5 -> 2
        {2.5f / 255, 2},                                                                // 2.5 -> 2
        {100.f / 255, 100},
    };
    for (const Case& c : cases) EXPECT_EQ(floatToByte(c.in), c.out) << c.in;
    // All 256 byte values must survive the trip through float, so repeated conversion cannot
    // drift.
    for (int v = 0; v < 256; ++v) EXPECT_EQ(floatToByte(byteToFloat(uint8_t(v))), v);
}

TEST(Picture, RowsAreBottomUpAndPixelsRoundTrip) {
    Picture p(3, 2);
    p.setPixel(2, 1, {1, 2, 3, 4});
    // Pixel (2, 1) is number 2 + 1 * 3 = 5, four bytes each, so byte 22 is its third channel. Rows
    // are packed without padding: 3 * 4 = 12 bytes.
    EXPECT_EQ(p.data()[(2 + 1 * 3) * 4 + 2], 3);
    EXPECT_EQ(p.row(1), p.data() + 12);
    EXPECT_EQ(p.pixel(2, 1), (Color32{1, 2, 3, 4}));
    EXPECT_EQ(p.pixel(5, 5), (Color32{0, 0, 0, 0}));  // out of range reads nothing
    p.setPixel(-1, 0, {9, 9, 9, 9});                  // and out of range writes are ignored
    p.setPixelColor(0, 0, {1.f, 0.5f, 0.f, 1.f});
    EXPECT_EQ(p.pixel(0, 0), (Color32{255, 128, 0, 255}));

    Picture r(2, 2, PixelFormat::R8);
    r.setPixel(1, 0, {200, 1, 2, 3});
    // Only red is stored; the other channels read back as 0, 0 and 255.
    EXPECT_EQ(r.pixel(1, 0), (Color32{200, 0, 0, 255}));
    EXPECT_EQ(r.coverage(1, 0), 200);
    // Conversion treats the single byte as coverage and gives white with alpha 200, unlike
    // pixel(), which reads it as red.
    EXPECT_EQ(r.converted(PixelFormat::RGBA8).pixel(1, 0), (Color32{255, 255, 255, 200}));
}

TEST(Picture, CopyClipsToBothPictures) {
    Picture src(4, 4, PixelFormat::RGBA8, {10, 10, 10, 255});
    src.setPixel(0, 0, {1, 1, 1, 1});
    Picture dst(3, 3, PixelFormat::RGBA8, {0, 0, 0, 0});
    // Source rect reaching outside the source and destination offset reaching outside the target.
    EXPECT_TRUE(dst.copyFrom(src, {-1, -1, 3, 3}, 1, 1));
    // Source (-1, -1) maps to target (1, 1), so source (0, 0) lands on (2, 2). Source (1, 1) would
    // land on (3, 3), outside the target, which leaves one pixel copied. Target (1, 1) has no
    // source pixel and keeps its old value.
    EXPECT_EQ(dst.pixel(2, 2), (Color32{1, 1, 1, 1}));
    EXPECT_EQ(dst.pixel(1, 1), (Color32{0, 0, 0, 0}));
    // The formats must match; copying R8 into RGBA8 is refused.
    EXPECT_FALSE(dst.copyFrom(Picture(2, 2, PixelFormat::R8), {0, 0, 2, 2}, 0, 0));

    Picture sub = src.subPicture({0, 0, 2, 3});
    EXPECT_EQ(sub.width(), 2);
    EXPECT_EQ(sub.height(), 3);
    EXPECT_EQ(sub.pixel(0, 0), (Color32{1, 1, 1, 1}));
}

TEST(Picture, TrimKeepsTheAlphaBounds) {
    Picture p(6, 5, PixelFormat::RGBA8, {255, 255, 255, 0});
    EXPECT_TRUE(p.alphaBounds().empty());
    p.setPixel(1, 3, {0, 0, 0, 1});
    p.setPixel(4, 1, {0, 0, 0, 255});
    // Alpha 1 already counts. The marked pixels span x 1 to 4 and y 1 to 3, hence 4 by 3, and (4,
    // 1) becomes (3, 0) after trimming.
    EXPECT_EQ(p.alphaBounds(), (RectInt{1, 1, 4, 3}));
    Picture t = p.trimmedToAlpha();
    EXPECT_EQ(t.width(), 4);
    EXPECT_EQ(t.height(), 3);
    EXPECT_EQ(t.pixel(3, 0).a, 255);
}

TEST(HtmlColor, AcceptsOnlyTheFourHashForms) {
    struct Case {
        const char* text;
        std::optional<Color32> out;
    };
    // Short forms double each digit: in "#F0A8" the A becomes AA = 170 and the 8 becomes 88 = 136.
    // Without an alpha part the colour is opaque.
    const Case cases[] = {
        {"#fff", Color32{255, 255, 255, 255}},
        {"#F0A8", Color32{255, 0, 170, 136}},
        {"#12aBCd", Color32{0x12, 0xab, 0xcd, 255}},
        {"#12abcd80", Color32{0x12, 0xab, 0xcd, 0x80}},
        {"12abcd", std::nullopt},
        {"#12abc", std::nullopt},
        {"#12abcg", std::nullopt},
        {"#", std::nullopt},
        {"", std::nullopt},
        {"red", std::nullopt},
        {"#12abcd800", std::nullopt},
        {" #fff", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseHtmlColor32(c.text), c.out) << c.text;
    auto f = parseHtmlColor("#ff000080");
    ASSERT_TRUE(f);
    EXPECT_FLOAT_EQ(f->a, 128.f / 255.f);
}

TEST(Resize, ShrinkingACheckerboardKeepsItsMean) {
    Picture board(1024, 1024);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            board.setPixel(x, y, ((x + y) & 1) ? Color32{255, 255, 255, 255} : Color32{0, 0, 0, 255});
    // Also a shrink factor between two mip levels.
    for (int size : {256, 300}) {
        Picture small = resizePicture(board, size, size);
        ASSERT_EQ(small.width(), size);
        double sum = 0;
        int lo = 255, hi = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                int v = small.pixel(x, y).r;
                sum += v;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        EXPECT_NEAR(sum / (size * size), 127.5, 2.0) << size;
        // The mean alone would also pass for coarse black and white stripes, so the spread between
        // pixels is limited too.
        EXPECT_LE(hi - lo, 8) << "a shrunk checkerboard is flat grey, not aliased stripes";
    }
}

TEST(Resize, GrowingIsBilinear) {
    Picture p(2, 1, PixelFormat::RGBA8);
    p.setPixel(0, 0, {0, 0, 0, 255});
    p.setPixel(1, 0, {255, 255, 255, 255});
    Picture g = resizePicture(p, 8, 2);
    ASSERT_EQ(g.width(), 8);
    EXPECT_EQ(g.pixel(0, 0).r, 0);  // clamped at the edges
    EXPECT_EQ(g.pixel(7, 1).r, 255);
    for (int x = 1; x < 8; ++x) EXPECT_GE(g.pixel(x, 0).r, g.pixel(x - 1, 0).r);
    // Copying the nearest pixel would give 0 or 255 here, so a middle value proves blending.
    EXPECT_GT(g.pixel(4, 0).r, 100);
    EXPECT_LT(g.pixel(4, 0).r, 200);
    EXPECT_TRUE(resizePicture(p, 0, 3).empty());
}
