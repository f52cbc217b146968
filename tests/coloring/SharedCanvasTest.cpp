// The page canvas shared by every region: painting and undo stay inside a region's own pixels even where
// region boxes overlap (nested rings), the read-backs, and the canvas's memory.
#include <gtest/gtest.h>

#include <functional>

#include "ColoringFixtures.hpp"
#include "engine/paint/Brush.hpp"
#include "engine/paint/PaintController.hpp"

using namespace coloring_test;

namespace {

// Nested square rings of width 3 separated by one-pixel lines, on a size x size page: region 0 is the
// outer ring, region 1 the next one, region 2 the innermost. Every region's box holds the boxes of the
// regions inside it.
Picture ringsPage(int size) {
    Picture p(size, size, engine::PixelFormat::RGBA8, kWhite);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The distance to the nearest edge decides what a pixel is, in steps of four: three
            // ring pixels, then a line. On the 23-pixel page (5, 11) has distance 5 and lies in
            // ring 1, (7, 11) is a line, and so is the centre (11, 11) with distance 11.
            const int d = std::min({x, y, size - 1 - x, size - 1 - y});
            if (d % 4 == 3) p.setPixel(x, y, kLine);
        }
    return p;
}

// Compares the shared canvas with the known geometry of the rings. regionOf() works out a pixel's
// owner from its coordinates, independently of the engine's masks, so an error in those masks
// cannot hide itself in the checks.
class ColoringSharedCanvasTest : public EngineTest {
  protected:
    TempFolders folders{"coloring_shared"};
    Picture pic = ringsPage(23);  // rings at distance 0..2, 4..6, 8..10 from the edge
    PageObject page;

    // Also called directly by the test that loops over the tools, so it has to replace the
    // previous page completely each time.
    void SetUp() override {
        EngineTest::SetUp();
        engine::PaintController::instance().resetSettings();
        page = makePage(pic, "rings");
        page.engine->UniqueId = "1";
        frames(2);
        ASSERT_TRUE(page.engine->Loaded());
        ASSERT_EQ(page.engine->regionCount(), 3);
    }
    ColoringPointer at(int x, int y) { return {pixelPoint(pic, x, y), 0}; }
    // Gives -1 for a line pixel, so lines belong to no region. Dividing by four numbers the rings
    // from outside: distance 9 at (9, 11) gives 2.
    int regionOf(int x, int y) const {
        const int d = std::min({x, y, pic.width() - 1 - x, pic.height() - 1 - y});
        return d % 4 == 3 ? -1 : d / 4;
    }
    // Every page pixel of the canvas, by page pixel.
    Color32 canvasAt(int x, int y) const {
        // The canvas has a margin around the page, so page pixel (0, 0) sits at (kCanvasMargin,
        // kCanvasMargin).
        return page.engine->canvasTexture()->picture().pixel(x + kCanvasMargin, y + kCanvasMargin);
    }
    // Includes the line pixels as well as the other regions. The scan order is fixed, so two
    // results can be compared element by element to show that nothing outside the region changed.
    std::vector<Color32> pixelsOutside(int region) const {
        std::vector<Color32> out;
        for (int y = 0; y < pic.height(); ++y)
            for (int x = 0; x < pic.width(); ++x)
                if (regionOf(x, y) != region) out.push_back(canvasAt(x, y));
        return out;
    }
    // Zero means that the whole region has the colour passed in, which is stronger than sampling
    // one pixel.
    int changedIn(int region, Color32 from) const {
        int n = 0;
        for (int y = 0; y < pic.height(); ++y)
            for (int x = 0; x < pic.width(); ++x) n += regionOf(x, y) == region && canvasAt(x, y) != from;
        return n;
    }
    // Needs at least one point. The first point is both pressed and dragged to, and a frame
    // follows each drag so that work done per frame gets its turn along the path.
    void stroke(int region, std::vector<engine::Vec2i> points) {
        auto* relay = relayOf(*page.engine, region);
        relay->OnPointerDown(at(points[0].x, points[0].y));
        for (auto& p : points) {
            relay->OnDrag(at(p.x, p.y));
            frames(1);
        }
        relay->OnPointerUp(at(points.back().x, points.back().y));
    }
};

}  // namespace

TEST_F(ColoringSharedCanvasTest, EveryToolPaintsOnlyItsRegionWhereBoxesOverlap) {
    auto tile = engine::Texture::create(Picture(3, 3, engine::PixelFormat::RGBA8, {0, 200, 0, 255}), "tile");
    auto grad = engine::Texture::create(engine::makeDiscStamp(100), "gradient");
    struct Case {
        const char* name;
        std::function<void(ColoringMultipleSprites&)> setUp;
        bool bucket;
    };
    // The cases run on a new white page. The eraser is set on painter 1 alone because that is the
    // region being stroked, and it must visibly change white pixels to pass.
    const std::vector<Case> cases = {
        {"brush", [](ColoringMultipleSprites&) {}, false},
        {"pattern",
         [&](ColoringMultipleSprites& e) {
             e.CurrentBrushData.UsePattern = true;
             e.CurrentBrushData.PatternTexture = engine::AssetRef<engine::Texture>(tile);
             e.CurrentBrushData.PatternScale = {1, 1};
         },
         false},
        {"spray", [](ColoringMultipleSprites& e) { e.SetSprayMode(true); }, false},
        {"eraser",
         [](ColoringMultipleSprites& e) { e.painter(1)->layer().setTool(engine::PaintTool::Erase); }, false},
        {"bucket", [](ColoringMultipleSprites& e) { e.SetIsBucketColoring(true); }, true},
        {"gradient",
         [&](ColoringMultipleSprites& e) {
             e.SetIsBucketColoring(true);
             e.CurrentBrushData.UseGradient = true;
             e.CurrentBrushData.GradientSize = 0.2f;
             e.CurrentBrushData.GradientColor = {0, 1, 0, 1};
             e.CurrentBrushData.GradientBrushTexture = engine::AssetRef<engine::Texture>(grad);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opens a new page for each case, paired with the TearDown at the end of the loop. gtest's
        // own SetUp and TearDown still run around the whole test, so both must bear being called
        // repeatedly.
        SetUp();
        page.engine->CurrentBrushData.BrushColor = {1, 0, 0, 1};
        page.engine->CurrentBrushData.BrushSize = 0.2f;  // 20 pixels: reaches across both lines
        c.setUp(*page.engine);
        // Taken after the tool is chosen and before the first pointer event, so a difference later
        // on can come from the painting alone.
        const std::vector<Color32> before = pixelsOutside(1);
        if (c.bucket) {
            relayOf(*page.engine, 1)->OnPointerDown(at(5, 11));
            relayOf(*page.engine, 1)->OnPointerUp(at(5, 11));
        } else {
            // The path follows the ring round a corner: all four points have distance 5 from the
            // edge, the middle of ring 1. The ring is three pixels wide, so the brush overlaps
            // rings 0 and 2 along the way.
            stroke(1, {{5, 8}, {5, 11}, {5, 14}, {8, 17}});
            ColoringPointerState::released(pixelPoint(pic, 8, 17));
            frames(1);
        }
        // Checked first because a tool that painted nothing would pass the next comparison without
        // proving anything.
        EXPECT_GT(changedIn(1, kWhite), 0);
        EXPECT_EQ(pixelsOutside(1), before);
        TearDown();
    }
}

TEST_F(ColoringSharedCanvasTest, UndoAndRedoOfOneRegionLeaveTheOthersAlone) {
    page.engine->SetIsBucketColoring(true);
    // The pixel has to lie in the region whose relay is used, since the region is not looked up
    // from the position.
    auto fill = [&](int region, int x, int y, engine::Color c) {
        page.engine->CurrentBrushData.BrushColor = c;
        relayOf(*page.engine, region)->OnPointerDown(at(x, y));
        relayOf(*page.engine, region)->OnPointerUp(at(x, y));
    };
    // Interleaved across regions whose boxes overlap.
    fill(1, 5, 11, {1, 0, 0, 1});
    fill(0, 1, 11, {0, 1, 0, 1});
    fill(2, 9, 11, {0, 0, 1, 1});
    fill(1, 5, 11, {1, 1, 0, 1});
    fill(0, 1, 11, {0, 1, 1, 1});
    const Color32 red{255, 0, 0, 255}, yellow{255, 255, 0, 255}, cyan{0, 255, 255, 255}, blue{0, 0, 255, 255};
    Painter* p1 = page.engine->painter(1);
    // The latest fill on the page was cyan in region 0, yet this takes back region 1's yellow:
    // each region keeps its own history.
    ASSERT_TRUE(p1->layer().undo());
    EXPECT_EQ(canvasAt(5, 11), red);
    EXPECT_EQ(canvasAt(1, 11), cyan);
    EXPECT_EQ(canvasAt(9, 11), blue);
    ASSERT_TRUE(p1->layer().undo());
    EXPECT_EQ(canvasAt(5, 11), kWhite);
    EXPECT_EQ(canvasAt(1, 11), cyan);
    EXPECT_EQ(canvasAt(9, 11), blue);
    // The whole ring is white again, not just the sampled pixel.
    EXPECT_EQ(changedIn(1, kWhite), 0);
    ASSERT_TRUE(page.engine->painter(0)->layer().undo());
    EXPECT_EQ(canvasAt(1, 11), (Color32{0, 255, 0, 255}));
    // Two redos bring back red and then yellow. The undo in region 0 just before must not have
    // cleared region 1's redo steps.
    ASSERT_TRUE(p1->layer().redo());
    ASSERT_TRUE(p1->layer().redo());
    EXPECT_EQ(canvasAt(5, 11), yellow);
    EXPECT_EQ(canvasAt(1, 11), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(canvasAt(9, 11), blue);
    EXPECT_EQ(changedIn(1, yellow), 0);
}

TEST_F(ColoringSharedCanvasTest, RegionsShareOneCanvasAndReadBacksAreMadeOnDemand) {
    const auto& canvas = page.engine->canvasTexture();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->width(), pic.width() + 2 * kCanvasMargin);
    for (int i = 0; i < page.engine->regionCount(); ++i) {
        auto* sr = page.engine->regionObject(i)->getComponent<engine::SpriteRenderer>();
        EXPECT_EQ(sr->sprite->texture(), canvas);
        EXPECT_TRUE(page.engine->painter(i)->layer().picture().empty());  // no picture of its own
    }
    // Region 1's box is the page less its outer ring (plus the margin); its mask holds only the ring.
    const Picture m = *page.engine->maskTexture(1);
    // Ring 1 spans columns 4 to 18, so its mask is 18 - 4 + 10 = 24 wide and starts at 4 - 5 = -1.
    // Page pixel (5, 11) is therefore mask pixel (6, 12).
    EXPECT_EQ(m.width(), 14 + 10);
    const engine::Vec2i pad = page.engine->paddings()[1];
    EXPECT_EQ(m.coverage(5 - pad.x, 11 - pad.y), 255);
    EXPECT_EQ(m.coverage(9 - pad.x, 11 - pad.y), 0);  // the inner region lies inside the box
    EXPECT_EQ(m.coverage(7 - pad.x, 11 - pad.y), 0);  // a line
    // Valid indices are 0 to 2; one past the end yields an empty result instead of a picture.
    EXPECT_FALSE(page.engine->maskTexture(3));
}
