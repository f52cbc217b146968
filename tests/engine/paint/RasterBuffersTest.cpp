/*
 * Checks the two buffers that stamps are drawn into. The mask holds one value per pixel and keeps
 * the larger one where stamps overlap, while the canvas holds colour, blends by the chosen
 * operation and keeps a bounded stack of snapshots.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/paint/RasterBuffers.hpp"

using namespace engine;

TEST(MaskBuffer, StampsCombineWithMax) {
    MaskBuffer m(10, 10);
    Picture brush(2, 2, PixelFormat::R8, {100, 0, 0, 0});
    m.stamp(brush, 1.f, {4, 4});
    EXPECT_EQ(m.value(4, 4), 100);
    EXPECT_EQ(m.value(8, 8), 0);
    Picture weak(2, 2, PixelFormat::R8, {50, 0, 0, 0});
    m.stamp(weak, 2.f, {4, 4});  // a 4 x 4 quad: keeps the larger value, grows the area
    EXPECT_EQ(m.value(4, 4), 100);
    // Pixel (3, 3) is reached by the larger quad alone, and (1, 4) by neither.
    EXPECT_EQ(m.value(3, 3), 50);
    EXPECT_EQ(m.value(1, 4), 0);
    m.fillOne();
    EXPECT_EQ(m.value(9, 9), 255);
    m.clear();
    EXPECT_EQ(m.value(9, 9), 0);
}

TEST(MaskBuffer, BatchHasNoCap) {
    MaskBuffer m(200, 100);
    std::vector<Vec2i> centres;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) centres.push_back({x, y});
    ASSERT_GT(centres.size(), 16384u);
    // An RGBA brush contributes its alpha, as its colour here is black.
    Picture dot(1, 1, PixelFormat::RGBA8, {0, 0, 0, 255});
    m.stampBatch(dot, 1.f, centres);
    // This is the last of 20000 centres, so a batch cut short would leave it at 0.
    EXPECT_EQ(m.value(199, 99), 255);
    EXPECT_EQ(m.value(0, 0), 255);
}

TEST(RgbaCanvas, AddTintsAndReverseSubtractErases) {
    RgbaCanvas c(12, 12, {0, 0, 0, 0});
    Picture tex(2, 2, PixelFormat::RGBA8, {255, 255, 255, 255});
    c.stamp(tex, {5, 5}, {1, 0, 0, 1}, {2.f, 1.f}, 0.f, BlendOp::Add);
    EXPECT_EQ(c.picture().pixel(5, 5), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(c.picture().pixel(4, 5).a, 255) << "4 pixels wide";
    EXPECT_EQ(c.picture().pixel(5, 7).a, 0) << "2 pixels tall";
    // Rotated 90 degrees the quad is tall instead.
    c.stamp(tex, {9, 5}, {0, 0, 1, 1}, {2.f, 1.f}, 90.f, BlendOp::Add);
    EXPECT_EQ(c.picture().pixel(9, 6).b, 255);
    EXPECT_EQ(c.picture().pixel(11, 5).a, 0);
    c.stamp(tex, {5, 5}, {1, 1, 1, 0.5f}, {1.f, 1.f}, 0.f, BlendOp::ReverseSubtract);
    // Alpha drops by half of 255 while the colour stays.
    EXPECT_EQ(c.picture().pixel(5, 5), (Color32{255, 0, 0, 127}));
}

TEST(RgbaCanvas, SnapshotsRestoreAndAreBounded) {
    RgbaCanvas c(4, 4);
    for (int i = 0; i < 25; ++i) {
        // Each snapshot is taken before the write, so the one from round i holds red i. Rounds 5
        // to 24 survive, which makes 24 the first popped and 5 the last.
        c.pushSnapshot();
        c.picture().setPixel(0, 0, {uint8_t(i + 1), 0, 0, 255});
    }
    EXPECT_EQ(c.snapshotCount(), RgbaCanvas::kMaxSnapshots);
    ASSERT_TRUE(c.popSnapshot());
    EXPECT_EQ(c.picture().pixel(0, 0).r, 24);
    while (c.popSnapshot()) {
    }
    EXPECT_EQ(c.picture().pixel(0, 0).r, 5) << "the oldest five were dropped";
}
