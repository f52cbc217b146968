/*
 * Checks the Perlin noise's range, continuity and repeatability, and the colour helpers that
 * convert to bytes, compare and read or write hex. The expected values fix the rounding rule, the
 * tolerances and the treatment of alpha.
 */
#include <gtest/gtest.h>

#include "engine/core/ColorUtil.hpp"
#include "engine/core/Noise.hpp"

using engine::Color;
using engine::Color32;
namespace c = engine::color;

TEST(Noise, HalfAtLatticePointsAndInsideZeroToOne) {
    // Negative coordinates are included so that cells below zero are covered too.
    for (int x = -3; x <= 3; ++x)
        for (int y = -3; y <= 3; ++y) EXPECT_EQ(engine::noise::perlin(float(x), float(y)), 0.5f);
    float lo = 1, hi = 0;
    for (int i = 0; i < 200; ++i)
        for (int j = 0; j < 200; ++j) {
            // The step sizes are fractions, so the samples fall at many different places inside
            // the cells.
            const float v = engine::noise::perlin(i * 0.137f, j * 0.091f);
            ASSERT_GE(v, 0.f);
            ASSERT_LE(v, 1.f);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    EXPECT_LT(lo, 0.3f);  // it varies, not a constant
    EXPECT_GT(hi, 0.7f);
    // Continuous: a small step gives a small change.
    EXPECT_NEAR(engine::noise::perlin(1.3f, 2.7f), engine::noise::perlin(1.3001f, 2.7f), 1e-3f);
    EXPECT_EQ(engine::noise::perlin(1.3f, 2.7f), engine::noise::perlin(1.3f, 2.7f));
}

TEST(ColorUtil, ByteConversionRoundsHalfToEven) {
    struct Case {
        float in;
        uint8_t out;
    };
    // 0.5 / 255 is exactly half a step (rounds to 0); 1.5 / 255 rounds to 2; 2.5 / 255 to 2.
    for (const Case& k : {Case{0.f, 0}, Case{1.f, 255}, Case{0.5f / 255.f, 0}, Case{1.5f / 255.f, 2},
                          Case{2.5f / 255.f, 2}, Case{0.5f, 128}, Case{-1.f, 0}, Case{2.f, 255}}) {
        EXPECT_EQ(c::toByte(k.in), k.out) << k.in;
    }
    // 0.2 * 255 = 51, and dividing 51 by 255 below gives exactly the float 0.2 again.
    EXPECT_EQ(c::toColor32(Color(1, 0, 0.2f, 1)), (Color32{255, 0, 51, 255}));
    EXPECT_EQ(c::toColor(Color32{255, 0, 51, 255}).b, 0.2f);
}

TEST(ColorUtil, NamedComparisons) {
    const Color a(0.2f, 0.4f, 0.6f, 1);
    EXPECT_TRUE(c::exactlyEqual(a, a));
    EXPECT_FALSE(c::exactlyEqual(a, Color(0.2f, 0.4f, 0.6f + 1e-7f, 1)));
    EXPECT_TRUE(c::nearlyEqual(a, Color(0.2f, 0.4f, 0.60000002f, 1)));
    EXPECT_TRUE(c::nearlyEqual(a, Color(0.2f + 5e-6f, 0.4f, 0.6f, 1)));
    EXPECT_FALSE(c::nearlyEqual(a, Color(0.2f + 2e-5f, 0.4f, 0.6f, 1)));
    // The tolerance scales with the channel: 0.0005 at 1000 passes, while 0.00001 at 1 fails.
    EXPECT_TRUE(c::relativelyEqual(Color(1000, 1, 1, 1), Color(1000.0005f, 1, 1, 1)));
    EXPECT_FALSE(c::relativelyEqual(Color(1, 1, 1, 1), Color(1.00001f, 1, 1, 1)));
}

TEST(ColorUtil, HexKey) {
    // The key holds red, green and blue only, so the alpha of 0.3 is dropped.
    EXPECT_EQ(c::key(Color(1, 0, 0.2f, 0.3f)), "FF0033");
    // 0.5 * 255 = 127.5, a tie that rounds to the even 128, hex 80.
    EXPECT_EQ(c::key(Color(0.5f, 0.5f, 0.5f)), "808080");
    EXPECT_EQ(c::key(Color32{1, 171, 255, 0}), "01ABFF");
    Color32 out;
    // The leading # is optional and letter case does not matter. Six digits give an alpha of 255,
    // while eight supply it: 80 is 128.
    ASSERT_TRUE(c::parseHex("#01abFF", out));
    EXPECT_EQ(out, (Color32{1, 171, 255, 255}));
    ASSERT_TRUE(c::parseHex("01ABFF80", out));
    EXPECT_EQ(out.a, 128);
    // Five digits are refused for their number, and the next text for the G, which is not a hex
    // digit.
    EXPECT_FALSE(c::parseHex("01ABF", out));
    EXPECT_FALSE(c::parseHex("01ABFG", out));
}
