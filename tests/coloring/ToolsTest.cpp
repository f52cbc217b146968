// Colouring tools: brush strokes stay in their region, bucket with gradient, spray timing, events.
#include <gtest/gtest.h>

#include <cmath>

#include "ColoringFixtures.hpp"
#include "engine/paint/PaintController.hpp"

using namespace coloring_test;

namespace {

// Drives a two-region page through the pointer relays of its regions and reads the region layers
// back to check what a tool painted. Tests choose the tool mode and fill CurrentBrushData before
// they send OnPointerDown, because the press is where those values reach the painter. A bucket tap
// is complete when the call returns, whereas a held spray advances with the frames. Pixels are
// addressed in page coordinates through layerAt, for region 1 as well, and undo is checked on the
// layer of the region concerned.
class ColoringToolsTest : public EngineTest {
  protected:
    TempFolders folders{"coloring_tools"};
    Picture pic = twoRegionPage(20, 10, 9);  // region 0: x 0..8, region 1: x 10..19
    PageObject page;

    // The paint controller is one shared instance, so settings left by an earlier test are reset
    // before the page is built. Two frames then let the page set up its regions. The region count
    // is a fatal check, which keeps the test body from running and indexing painters 0 and 1 that
    // do not exist.
    void SetUp() override {
        EngineTest::SetUp();
        engine::PaintController::instance().resetSettings();
        page = makePage(pic, "tools");
        page.engine->UniqueId = "1";
        frames(2);
        ASSERT_EQ(page.engine->regionCount(), 2);
    }
    ColoringPointer at(int x, int y) { return {pixelPoint(pic, x, y), 0}; }
};

}  // namespace

TEST_F(ColoringToolsTest, StrokeCrossingALinePaintsOnlyItsStartRegion) {
    page.engine->CurrentBrushData.BrushColor = {1, 0, 0, 1};
    page.engine->CurrentBrushData.BrushSize = 0.03f;  // 3 pixels
    auto* left = relayOf(*page.engine, 0);
    int downs = 0, ups = 0;
    // The comparison adds 1 only for the painter of region 0, so an event raised for the other
    // region would leave the count short.
    page.engine->OnPointerDown.addListener([&](Painter* p) { downs += p == page.engine->painter(0); });
    page.engine->OnPointerUp.addListener([&](Painter* p) { ups += p == page.engine->painter(0); });
    left->OnPointerDown(at(4, 5));
    // The drag crosses column 9, which belongs to neither region, and ends well inside region 1.
    // The relay of region 0 receives the whole gesture, including the release over the other
    // region. Paint must therefore reach column 8, the last one of region 0, and stop there.
    for (int x = 5; x <= 16; ++x) {
        left->OnDrag(at(x, 5));
        frames(1);
    }
    left->OnPointerUp(at(16, 5));
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(layerAt(*page.engine, 0, 4, 5), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(layerAt(*page.engine, 0, 8, 5), (Color32{255, 0, 0, 255}));
    for (int x = 10; x < 20; ++x) EXPECT_EQ(layerAt(*page.engine, 1, x, 5), kWhite) << x;
    EXPECT_FALSE(page.engine->painter(0)->inputEnabled());
    EXPECT_TRUE(page.engine->painter(0)->layer().canUndo());
    // The region's renderer draws the painted layer, uploaded at the end of the frame.
    frames(1);
    Painter* p0 = page.engine->painter(0);
    auto* sr = page.engine->regionObject(0)->getComponent<engine::SpriteRenderer>();
    EXPECT_EQ(sr->mainTextureOverride, p0->displayTexture());
    EXPECT_EQ(sr->sprite->texture(), p0->displayTexture());
    // One canvas texture for the page: the region's sprite is its mask rect there, showing its pixels.
    EXPECT_EQ(p0->displayTexture(), page.engine->canvasTexture());
    const engine::Rect rect = sr->sprite->rect();
    const Picture shown = p0->displayTexture()->picture().subPicture(
        {static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.width),
         static_cast<int>(rect.height)});
    const Picture mask = *page.engine->maskTexture(0);
    const Picture own = *page.engine->regionPicture(0);
    // Only pixels with full mask coverage are compared, since the sprite's rect on the shared
    // canvas can also take in pixels outside the region. The fatal check stops at the first
    // mismatch instead of reporting the whole picture.
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            if (mask.coverage(x, y) == 255) ASSERT_EQ(shown.pixel(x, y), own.pixel(x, y)) << x << "," << y;
    EXPECT_FALSE(page.engine->painter(1)->layer().canUndo());
}

// The tap fills the region blue and then stamps the green disc at the tapped pixel. The far
// corners 10,0 and 19,9 show the fill, and 15,5 shows the disc on top. Both belong to one recorded
// step, so a single undo must bring tap and corner back to white and leave nothing more to undo.
TEST_F(ColoringToolsTest, BucketWithGradientIsOneUndoStep) {
    page.engine->SetIsBucketColoring(true);
    EXPECT_FALSE(engine::PaintController::instance().inputEnabled());
    auto grad = engine::Texture::create(engine::makeDiscStamp(100), "gradient");
    BrushData& b = page.engine->CurrentBrushData;
    b.BrushColor = {0, 0, 1, 1};
    b.UseGradient = true;
    b.GradientSize = 0.02f;  // a 2-pixel disc of the gradient colour at the tap
    b.GradientColor = {0, 1, 0, 1};
    b.GradientBrushTexture = engine::AssetRef<engine::Texture>(grad);
    auto* right = relayOf(*page.engine, 1);
    right->OnPointerDown(at(15, 5));
    right->OnPointerUp(at(15, 5));
    Painter* p = page.engine->painter(1);
    EXPECT_FALSE(page.engine->IsBucketFilling());
    EXPECT_EQ(layerAt(*page.engine, 1, 10, 0), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(layerAt(*page.engine, 1, 19, 9), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(layerAt(*page.engine, 1, 15, 5), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(layerAt(*page.engine, 0, 4, 5), kWhite);
    EXPECT_EQ(p->layer().recorder().undoSteps(), 1u);
    // The disc was stamped at 0.02, yet the layer's brush size reads 100 afterwards, so the small
    // disc size must not stay behind on the layer.
    EXPECT_EQ(p->layer().brush().size, 100.f);
    ASSERT_TRUE(p->layer().undo());
    EXPECT_EQ(layerAt(*page.engine, 1, 15, 5), kWhite);
    EXPECT_EQ(layerAt(*page.engine, 1, 10, 0), kWhite);
    EXPECT_FALSE(p->layer().canUndo());
}

TEST_F(ColoringToolsTest, PatternBrushUsesItsOwnSettings) {
    // The tile has one uniform colour, so the expected pixel does not depend on how the pattern is
    // aligned to the stroke.
    auto tile = engine::Texture::create(Picture(4, 4, engine::PixelFormat::RGBA8, {0, 200, 0, 255}), "tile");
    BrushData& b = page.engine->CurrentBrushData;
    b.UsePattern = true;
    b.PatternTexture = engine::AssetRef<engine::Texture>(tile);
    b.PatternScale = {1, 1};
    b.BrushColor = {1, 1, 1, 1};
    b.BrushSize = 0.05f;
    relayOf(*page.engine, 0)->OnPointerDown(at(4, 5));
    Painter* p = page.engine->painter(0);
    // Mode and pattern are checked between press and release because the press applies them.
    // Shared settings are off, so the layer works with its own mode and pattern.
    EXPECT_FALSE(engine::PaintController::instance().sharedSettings());
    EXPECT_EQ(p->layer().mode(), engine::PaintMode::Additive);
    EXPECT_TRUE(p->layer().pattern().usePattern);
    relayOf(*page.engine, 0)->OnPointerUp(at(4, 5));
    EXPECT_EQ(layerAt(*page.engine, 0, 4, 5), (Color32{0, 200, 0, 255}));
}

TEST_F(ColoringToolsTest, ErasePainterKeepsItsOwnBrush) {
    Painter* p = page.engine->painter(0);
    p->layer().setTool(engine::PaintTool::Erase);
    p->layer().setBrushSize(0.5f);
    page.engine->CurrentBrushData.BrushSize = 0.01f;
    // InitBrush would normally hand the page's 0.01 to the painter. With the erase tool selected
    // the layer keeps its 0.5.
    page.engine->InitBrush(page.engine->CurrentBrushData, p);
    EXPECT_EQ(p->layer().brush().size, 0.5f);
}

TEST_F(ColoringToolsTest, SprayHeldStillFollowsItsTable) {
    // Bucket mode is switched on first to show that entering spray mode switches it off again.
    page.engine->SetIsBucketColoring(true);
    page.engine->SetSprayMode(true);
    EXPECT_FALSE(page.engine->IsBucketColoring());
    page.engine->CurrentBrushData.BrushColor = {1, 0, 0, 1};
    page.engine->CurrentBrushData.BrushSize = 0.02f;
    auto* left = relayOf(*page.engine, 0);
    left->OnPointerDown(at(4, 5));
    Painter* p = page.engine->painter(0);
    EXPECT_TRUE(page.engine->sprayPainting());
    EXPECT_FLOAT_EQ(page.engine->sprayPressure(), 0.8f);
    // Taken after the press, so a stamp made by the press itself would not upset the count per
    // frame.
    const uint64_t before = p->layer().stampCount();
    // One stamp per 1/60 s frame; pressure rises by 2/60 per stamp and reaches 1 after 0.1 s.
    for (int k = 1; k <= 8; ++k) {
        frames(1);
        // For k = 1 the pressure is 0.8333, which gives size 0.02 * 1.3333 = 0.0267 and alpha 0.2
        // + 0.5 = 0.7. At k = 6 it reaches 1, and steps 7 and 8 check that it stays clamped there
        // with size 0.03 and alpha 0.8.
        const float pressure = std::min(1.f, 0.8f + k * 2.f / 60.f);
        SCOPED_TRACE(k);
        EXPECT_NEAR(page.engine->sprayPressure(), pressure, 1e-4f);
        EXPECT_NEAR(p->layer().brush().size, 0.02f * (0.5f + pressure), 1e-6f);
        EXPECT_NEAR(p->layer().brush().color.a, 0.2f + 0.6f * pressure, 1e-4f);
        EXPECT_EQ(p->layer().stampCount(), before + static_cast<uint64_t>(k));
    }
    EXPECT_NEAR(p->layer().brush().size, 0.03f, 1e-6f);
    EXPECT_NEAR(p->layer().brush().color.a, 0.8f, 1e-4f);
    // Lifting the finger ends the spray at the next frame.
    ColoringPointerState::released(pixelPoint(pic, 4, 5));
    frames(1);
    EXPECT_FALSE(page.engine->sprayPainting());
    EXPECT_FALSE(p->inputEnabled());
    EXPECT_EQ(p->layer().recorder().undoSteps(), 1u);
}

TEST_F(ColoringToolsTest, SprayStampsAtMostOncePerFrameAndWaitsForItsInterval) {
    page.engine->SetSprayMode(true);
    page.engine->CurrentBrushData.BrushSize = 0.02f;
    relayOf(*page.engine, 0)->OnPointerDown(at(4, 5));
    Painter* p = page.engine->painter(0);
    const uint64_t before = p->layer().stampCount();
    world().stepFrames(1, 0.005);  // below the interval
    EXPECT_EQ(p->layer().stampCount(), before);
    // The two short frames add up to 0.01 s, which is enough for one stamp, so elapsed time must
    // carry over from a frame that did not stamp.
    world().stepFrames(1, 0.005);
    EXPECT_EQ(p->layer().stampCount(), before + 1);
    world().stepFrames(1, 0.1);  // a slow frame still stamps once
    EXPECT_EQ(p->layer().stampCount(), before + 2);
    // A release through the relay ends the spray within the call, with no further frame.
    relayOf(*page.engine, 0)->OnPointerUp(at(4, 5));
    EXPECT_FALSE(page.engine->sprayPainting());
}

TEST_F(ColoringToolsTest, EachBucketTapIsOneStepAndColoringSwitches) {
    page.engine->SetIsBucketColoring(true);
    page.engine->CurrentBrushData.BrushColor = {1, 0, 0, 1};
    Painter* p = page.engine->painter(0);
    relayOf(*page.engine, 0)->OnPointerDown(at(4, 5));
    // The second press arrives without a release between the two and still has to become a step of
    // its own.
    relayOf(*page.engine, 0)->OnPointerDown(at(4, 5));
    EXPECT_EQ(p->layer().recorder().undoSteps(), 2u);  // the fill completes within the call
    // Passing true turns the painter's input on and false turns it off, an order the method's name
    // leaves open.
    page.engine->DisableEnableColoring(true);
    EXPECT_TRUE(p->inputEnabled());
    page.engine->DisableEnableColoring(false);
    EXPECT_FALSE(p->inputEnabled());
}
