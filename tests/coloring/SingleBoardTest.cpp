// Single-board colouring: region selection through the shared mask, growing bucket fills, fill limits.
#include <gtest/gtest.h>

#include "ColoringFixtures.hpp"
#include "coloring/ColoringManager.hpp"
#include "coloring/ImageProcessor.hpp"
#include "engine/core/Log.hpp"
#include "engine/paint/PaintController.hpp"

using namespace coloring_test;

namespace {

// Fixture with a 20 x 10 page of two white regions parted by a line in column 9, one world unit
// per pixel and the pivot in the centre. SetUp runs the frame that gives the manager its masks;
// the tests then tap and drag through at() and read the result from currentTexture().
class SingleBoardTest : public EngineTest {
  protected:
    Picture pic = twoRegionPage(20, 10, 9);
    engine::Object* pageObj = nullptr;
    ColoringManager* board = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        engine::PaintController::instance().resetSettings();
        pageObj = engine::Object::create("Page");
        auto* sr = pageObj->addComponent<engine::SpriteRenderer>();
        sr->sprite = engine::Sprite::create(engine::Texture::create(pic, "board"), {0, 0, 20, 10},
                                            {0.5f, 0.5f}, 1.f, "board");
        engine::Object::create("Board", &pageObj->transform());
        board = pageObj->addComponent<ColoringManager>();
        frames(1);
        ASSERT_EQ(board->maskDataList().size(), 2u);
    }
    // World points on whole units map to exactly that pixel (pixel centres would round half to even).
    ColoringPointer at(int x, int y) { return {{static_cast<float>(x - 10), static_cast<float>(y - 5)}, 0}; }
};

}  // namespace

TEST(ImageProcessor, RedAboveFiftyIsFillable) {
    EXPECT_TRUE(ImageProcessor::IsWhitePixel({51, 0, 0, 0}));
    // Only red counts and the bound is strict: 50 fails even with the other channels at 255.
    EXPECT_FALSE(ImageProcessor::IsWhitePixel({50, 255, 255, 255}));
    // A non-square page: rows are index / width.
    Picture p(5, 2, engine::PixelFormat::RGBA8, {200, 0, 0, 255});
    // Column 2 becomes indices 2 and 2 + 1 * 5 = 7, which leaves 0, 1, 5, 6 on the left and 3, 4,
    // 8, 9 on the right.
    p.setPixel(2, 0, {0, 0, 0, 255});
    p.setPixel(2, 1, {0, 0, 0, 255});
    std::vector<std::vector<int>> regions;
    ImageProcessor ip(p, regions);
    ASSERT_EQ(regions.size(), 2u);
    EXPECT_EQ(regions[0], (std::vector<int>{0, 1, 5, 6}));
    EXPECT_EQ(regions[1], (std::vector<int>{3, 4, 8, 9}));
}

TEST(ColoringManagerFill, TargetFromTheTapPoint) {
    MaskData m;
    m.BottomLeft = {0, 0};
    m.TopRight = {100, 40};
    float target = 0, limit = 0;
    ColoringManager::FillTarget(m, {50, 20}, 100.f, target, limit);
    EXPECT_NEAR(target, 1.414f, 1e-5f);
    EXPECT_NEAR(limit, 1.914f, 1e-5f);
    ColoringManager::FillTarget(m, {0, 20}, 100.f, target, limit);
    // From the left edge the fill has farther to reach than from the centre, and the target grows
    // by half: 1.414 * 1.5 = 2.121.
    EXPECT_NEAR(target, 2.121f, 1e-3f);
}

TEST_F(SingleBoardTest, StrokeSelectsItsRegionAndIsCopiedIntoThePage) {
    board->CurrentBrushData.BrushColor = {1, 0, 0, 1};
    board->CurrentBrushData.BrushSize = 0.03f;
    board->OnPointerDown(at(4, 5));
    EXPECT_EQ(board->GetMaskIndex(), 0);
    // The drag crosses the line at x = 9 and ends deep in the right region, so it is the mask
    // picked at pointer down that has to keep x = 12 white.
    for (int x = 5; x <= 16; ++x) {
        board->OnDrag(at(x, 5));
        frames(1);
    }
    board->OnPointerUp(at(16, 5));
    EXPECT_EQ(board->currentTexture()->pixel(4, 5), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(board->currentTexture()->pixel(12, 5), kWhite);
    EXPECT_EQ(board->currentTexture()->pixel(9, 5), kLine);
}

TEST_F(SingleBoardTest, BucketGrowsUntilTheRegionIsCovered) {
    board->SetIsBucketColoring(true);
    board->FillDuration = 0.1f;
    board->CurrentBrushData.BrushColor = {0, 0, 1, 1};
    int done = 0;
    board->OnBucketFillComplete.addListener([&] { ++done; });
    board->OnPointerDown(at(15, 5));
    EXPECT_EQ(board->activeFillCount(), 1);
    // Two frames of 1/60 s are about 0.03 s, short of the 0.1 s duration; the ten further ones
    // bring it to 0.2 s.
    frames(2);
    EXPECT_EQ(done, 0);
    frames(10);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(board->activeFillCount(), 0);
    EXPECT_EQ(board->currentTexture()->pixel(10, 0), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(board->currentTexture()->pixel(19, 9), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(board->currentTexture()->pixel(4, 5), kWhite);
    frames(1);
    EXPECT_EQ(pageObj->transform().childCount(), 1);  // the fill's board copy is gone
}

TEST_F(SingleBoardTest, ZeroDurationOrZeroSpeedFillsAtOnce) {
    board->SetIsBucketColoring(true);
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        board->FillDuration = 0.f;
        board->UseSpeed = variant == 1;
        board->FillSpeed = 0.f;
        // Each pass has its own green, so the second check cannot be met by the first fill's
        // paint; 0.5 * 255 = 127.5 is stored as 128.
        board->CurrentBrushData.BrushColor = {0, variant ? 1.f : 0.5f, 0, 1};
        int done = 0;
        board->OnBucketFillComplete.addListener([&] { ++done; });
        board->OnPointerDown(at(4, 5));
        // No frame has run since the tap, so the fill must finish inside OnPointerDown.
        EXPECT_EQ(done, 1);
        EXPECT_EQ(board->currentTexture()->pixel(0, 0).g, variant ? 255 : 128);
        // The listener holds a reference to this pass's done; left in place, it would write to a
        // dead variable in the next pass.
        board->OnBucketFillComplete.removeAllListeners();
    }
}

TEST_F(SingleBoardTest, TapsOutsideRegionsAndRepeatedFillsAreIgnored) {
    board->SetIsBucketColoring(true);
    // No frames run in this test, so the first fill is still active at each later tap.
    board->FillDuration = 1.f;
    engine::log::Capture cap;
    board->OnPointerDown(at(9, 5));  // the line
    EXPECT_TRUE(cap.contains("No white pixels found"));
    EXPECT_EQ(board->activeFillCount(), 0);
    board->OnPointerDown(at(4, 5));
    board->OnPointerDown(at(5, 5));  // the same region while its fill runs
    EXPECT_EQ(board->activeFillCount(), 1);
    board->MaxConcurrentFillLimit = 1;
    board->OnPointerDown(at(15, 5));  // over the limit
    EXPECT_EQ(board->activeFillCount(), 1);
}
