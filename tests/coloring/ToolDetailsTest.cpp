// Parts of the colouring engines that only some screens use: the spray's finger-speed term, the optional
// background part, and the single board's gradient pass and fixed seed points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ColoringFixtures.hpp"
#include "coloring/ColoringManager.hpp"
#include "coloring/RegionPointerRelay.hpp"
#include "engine/paint/PaintController.hpp"
#include "engine/physics2d/Collider2D.hpp"

using namespace coloring_test;

namespace {

class ToolDetailsTest : public EngineTest {
  protected:
    TempFolders folders{"coloring_details"};
    Picture pic = twoRegionPage(40, 10, 19);  // region 0: x 0..18, region 1: x 20..39
    void SetUp() override {
        EngineTest::SetUp();
        engine::PaintController::instance().resetSettings();
    }
};

}  // namespace

// A finger moving while it sprays thins the spray: the opacity falls with the smoothed finger speed.
TEST_F(ToolDetailsTest, TheSprayThinsOutWithFingerSpeed) {
    PageObject page = makePage(pic, "spray");
    frames(2);
    ASSERT_EQ(page.engine->regionCount(), 2);
    page.engine->SetSprayMode(true);
    page.engine->CurrentBrushData.BrushSize = 0.02f;
    const Vec2 start = pixelPoint(pic, 2, 5);
    relayOf(*page.engine, 0)->OnPointerDown({start, 0});
    Painter* p = page.engine->painter(0);
    const float dt = 1.f / 60.f;
    float v = page.engine->sprayVelocity(), pressure = 0.8f;
    for (int k = 1; k <= 10; ++k) {
        const Vec2 at = pixelPoint(pic, 2 + k, 5);  // one pixel (one screen unit here) a frame
        ColoringPointerState::moved(at);
        frames(1);
        v += (1.f / dt - v) * std::clamp(dt * 10.f, 0.f, 1.f);
        pressure = std::min(1.f, pressure + dt * 2.f);
        SCOPED_TRACE(k);
        EXPECT_NEAR(page.engine->sprayVelocity(), v, 1e-2f);
        const float t = pressure / (v * 0.5f + 1.f);
        EXPECT_NEAR(p->layer().brush().color.a, 0.2f + 0.6f * std::clamp(t, 0.f, 1.f), 1e-4f);
    }
    // Ten pixels a frame of speed left the spray near its thinnest, far below a still finger's 0.8.
    EXPECT_LT(p->layer().brush().color.a, 0.3f);
    relayOf(*page.engine, 0)->OnPointerUp({pixelPoint(pic, 12, 5), 0});
}

// A background part from scene data is removed at the first frame; one given before a later set-up is
// paintable through the same pointer handlers but is no region of the page.
TEST_F(ToolDetailsTest, TheBackgroundPartIsRemovedFromSceneDataAndSetUpWhenGivenLater) {
    auto makeBg = [&](const char* name) {
        engine::Object* bg = engine::Object::create(name);
        auto* sr = bg->addComponent<engine::SpriteRenderer>();
        sr->sprite =
            engine::Sprite::create(engine::Texture::create(Picture(6, 4, engine::PixelFormat::RGBA8, kWhite)),
                                   {0, 0, 6, 4}, {0.5f, 0.5f}, 1.f, name);
        return bg;
    };
    PageObject page = makePage(pic, "bg", false);
    page.engine->BgPart = makeBg("FromSceneData");
    frames(2);
    EXPECT_FALSE(page.engine->BgPart);
    EXPECT_EQ(world().findObject("FromSceneData"), nullptr);

    engine::Object* later = makeBg("Later");
    page.engine->BgPart = later;
    page.engine->Initialize();
    for (int i = 0; i < 100 && !page.engine->Loaded(); ++i) frames(1);
    ASSERT_TRUE(page.engine->Loaded());
    EXPECT_EQ(page.engine->regionCount(), 2);
    auto* painter = later->getComponent<Painter>();
    ASSERT_NE(painter, nullptr);
    EXPECT_FALSE(painter->inputEnabled());
    auto* box = later->getComponent<engine::BoxCollider2D>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->size, Vec2(6, 4));
    auto* relay = later->getComponent<RegionPointerRelay>();
    ASSERT_NE(relay, nullptr);
    EXPECT_EQ(relay->owner.get(), page.engine);
    EXPECT_EQ(relay->painter.get(), painter);
}

namespace {
class SingleBoardDetails : public EngineTest {
  protected:
    Picture pic = twoRegionPage(20, 10, 9);
    engine::Object* pageObj = nullptr;
    ColoringManager* board = nullptr;
    void build(bool fixedPoints, std::vector<Vec2> points) {
        engine::PaintController::instance().resetSettings();
        pageObj = engine::Object::create("Page");
        auto* sr = pageObj->addComponent<engine::SpriteRenderer>();
        sr->sprite = engine::Sprite::create(engine::Texture::create(pic, "board"), {0, 0, 20, 10},
                                            {0.5f, 0.5f}, 1.f, "board");
        engine::Object::create("Board", &pageObj->transform());
        board = pageObj->addComponent<ColoringManager>();
        board->UseFixedPoints = fixedPoints;
        board->Points = std::move(points);
        frames(1);
    }
    static ColoringPointer at(int x, int y) {
        return {{static_cast<float>(x - 10), static_cast<float>(y - 5)}, 0};
    }
};
}  // namespace

// With fixed points only the regions under them are found, in the points' order.
TEST_F(SingleBoardDetails, FixedPointsChooseTheRegions) {
    build(true, {{5, 0}});  // world (5, 0) is pixel (15, 5), in the right-hand region
    ASSERT_EQ(board->maskDataList().size(), 1u);
    const MaskData& m = board->maskDataList()[0];
    EXPECT_EQ(m.BottomLeft, engine::Vec2i(10, 0));
    EXPECT_EQ(m.TopRight, engine::Vec2i(19, 9));
    EXPECT_EQ(m.WhitePixelsList.size(), 100u);
}

// The gradient pass stamps its own colour at the tap over the fill, unless the brush paints a pattern.
TEST_F(SingleBoardDetails, TheBucketsGradientPassPaintsItsColourAtTheTap) {
    struct Case {
        bool pattern;
        Color32 centre;
    };
    for (Case c : {Case{false, {0, 255, 0, 255}}, Case{true, {255, 0, 0, 255}}}) {
        SCOPED_TRACE(c.pattern);
        engine::resetAll();
        build(false, {});
        ASSERT_EQ(board->maskDataList().size(), 2u);
        board->SetIsBucketColoring(true);
        BrushData& b = board->CurrentBrushData;
        b.BrushColor = {1, 0, 0, 1};
        b.UseGradient = true;
        b.GradientSize = 0.03f;  // 3 pixels across at the tap
        b.GradientColor = {0, 1, 0, 1};
        b.GradientBrushTexture = engine::AssetRef<engine::Texture>(
            engine::Texture::create(Picture(8, 8, engine::PixelFormat::RGBA8, kWhite), "gradient"));
        b.UsePattern = c.pattern;
        if (c.pattern)
            b.PatternTexture = engine::AssetRef<engine::Texture>(engine::Texture::create(
                Picture(4, 4, engine::PixelFormat::RGBA8, {255, 0, 0, 255}), "pattern"));
        board->OnPointerDown(at(15, 5));
        frames(3);
        EXPECT_EQ(board->activeFillCount(), 0);
        EXPECT_EQ(board->currentTexture()->pixel(15, 5), c.centre);
        EXPECT_EQ(board->currentTexture()->pixel(19, 0).g, 0);  // the corners keep the fill's colour
        EXPECT_EQ(board->currentTexture()->pixel(4, 5), kWhite);
    }
}
