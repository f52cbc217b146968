// The page played through the input system: taps and drags reach the region under the finger by its
// outline collider, through the main camera.
#include <gtest/gtest.h>

#include "ColoringFixtures.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/EventSystem.hpp"
#include "engine/input/Input.hpp"
#include "engine/paint/PaintController.hpp"
#include "engine/physics2d/Physics2DRaycaster.hpp"
#include "engine/render/Camera.hpp"

using namespace coloring_test;

namespace {

// The line at column 99 splits the page into region 0, columns 0 to 98, and region 1, columns 100
// to 199. The camera, the screen size and the sprite scale must stay in step with the arithmetic
// in screenAt.
class ColoringPointerEventsTest : public EngineTest {
  protected:
    TempFolders folders{"coloring_pointer"};
    Picture pic = twoRegionPage(200, 100, 99);  // 2 x 1 units at 100 pixels per unit
    PageObject page;

    void SetUp() override {
        EngineTest::SetUp();
        engine::PaintController::instance().resetSettings();
        // With an orthographic size of 5 the camera sees 10 units of height, so 1000 pixels make
        // 100 per unit, the same as the sprite.
        engine::Screen::setSize(1000, 1000);
        engine::Object* cam = engine::Object::create("Main Camera");
        cam->setTag("MainCamera");
        cam->transform().setPosition({0, 0, -10});
        cam->addComponent<engine::Camera>()->orthographicSize = 5;
        cam->addComponent<engine::Physics2DRaycaster>();
        page = makePage(pic, "pointer");
        // makePage builds its sprite at 1 pixel per unit, which would make the page 200 units
        // wide. It is replaced before the first frame runs.
        page.renderer->sprite = engine::Sprite::create(engine::Texture::create(pic, "pointer"),
                                                       {0, 0, 200, 100}, {0.5f, 0.5f}, 100.f, "pointer");
        page.engine->UniqueId = "1";
        frames(2);
        ASSERT_EQ(page.engine->regionCount(), 2);
    }
    // Screen pixel over a page pixel (the camera shows 100 screen pixels per unit around the origin).
    static Vec2 screenAt(int x, int y) { return {500.f + (x + 0.5f - 100.f), 500.f + (y + 0.5f - 50.f)}; }
};

}  // namespace

// The corner pixel (199, 0) is far from the tap, so green there shows a fill of the region rather
// than a dab under the finger.
TEST_F(ColoringPointerEventsTest, TapFillsTheRegionUnderTheFinger) {
    page.engine->SetIsBucketColoring(true);
    page.engine->CurrentBrushData.BrushColor = {0, 1, 0, 1};
    // Page pixel (150, 50) becomes screen point (550.5, 500.5), the pixel's centre.
    engine::input::tap(screenAt(150, 50));
    frames(3);
    EXPECT_EQ(layerAt(*page.engine, 1, 150, 50), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(layerAt(*page.engine, 1, 199, 0), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(layerAt(*page.engine, 0, 50, 50), kWhite);
}

// The finger crosses the line and ends at column 160. Paint must reach column 98, the last one
// before the line, and none may show in the sampled columns of region 1.
TEST_F(ColoringPointerEventsTest, DragAcrossTheLineStaysInItsStartRegion) {
    page.engine->CurrentBrushData.BrushColor = {1, 0, 0, 1};
    page.engine->CurrentBrushData.BrushSize = 0.05f;
    engine::input::drag(screenAt(60, 50), screenAt(160, 50), 10);
    // A few frames more than the drag's 10 steps, so the release is handled before the checks.
    frames(14);
    EXPECT_EQ(layerAt(*page.engine, 0, 60, 50), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(layerAt(*page.engine, 0, 98, 50), (Color32{255, 0, 0, 255}));
    for (int x = 100; x < 200; x += 5) EXPECT_EQ(layerAt(*page.engine, 1, x, 50), kWhite) << x;
    EXPECT_FALSE(page.engine->painter(0)->inputEnabled());
}

// The finger does not move, so every new stamp comes from time passing: five frames must add
// exactly five.
TEST_F(ColoringPointerEventsTest, SprayRunsWhileTheFingerIsDown) {
    page.engine->SetSprayMode(true);
    page.engine->CurrentBrushData.BrushColor = {0, 0, 1, 1};
    page.engine->CurrentBrushData.BrushSize = 0.05f;
    engine::input::touchDown(screenAt(40, 40));
    frames(2);
    ASSERT_TRUE(page.engine->sprayPainting());
    // Counted after spraying has begun, so the stamps of the first frames do not blur the
    // comparison.
    const uint64_t stamps = page.engine->painter(0)->layer().stampCount();
    frames(5);
    EXPECT_EQ(page.engine->painter(0)->layer().stampCount(), stamps + 5);
    engine::input::touchUp();
    frames(2);
    EXPECT_FALSE(page.engine->sprayPainting());
    // Blue over white lowers the red channel. Only a drop is required, since the spray need not
    // cover the pixel fully.
    EXPECT_LT(layerAt(*page.engine, 0, 40, 40).r, 255);
}
