// The connect-the-dots pen's two lines and its shines drawn through offscreen GL.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../../engine/render/RenderFixtures.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Screen.hpp"
#include "engine/image/Png.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/LineRenderer.hpp"
#include "engine/scene/TemplateLibrary.hpp"
#include "gamekit/kit/CTDPen.hpp"
#include "gamekit/kit/HoverActions.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {
// Every test here draws a 400 x 200 picture on a white background, so a pixel's exact colour tells
// which line or sprite covers a world point.
class PenPixelTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A skip in SetUp also keeps the test body from running, so nothing below needs its own
        // check for GL.
        if (!render::useOffscreenGL())
            GTEST_SKIP() << "offscreen OpenGL ES 3.0 (EGL surfaceless) is not available here";
        Screen::setSize(400, 200);
        rendertest::cameraAt("Cam", {0, 0}, 5, Color{1, 1, 1, 1});  // 20 px per unit; (0, 0) at (200, 100)
    }
    // Pixel y grows with world y here, with no flip: (-6, -3) becomes (80, 40).
    static Vec2i px(Vec2 w) { return {200 + static_cast<int>(w.x * 20), 100 + static_cast<int>(w.y * 20)}; }
};
}  // namespace

TEST_F(PenPixelTest, CompletedLineRubberBandAndShines) {
    ASSERT_TRUE(
        TemplateLibrary::get().add("Kit/PenShine", R"({"format": 1, "objects": [{"name": "Shine"}]})"));
    Random::setSeed(11);
    Object* board = Object::create("Board");
    Object* o = Object::create("Pen", &board->transform());
    o->transform().setPosition({8, 3, 0});
    // The pen stays inactive until its lines and shine list are assigned, so activation finds them
    // all in place.
    o->setActive(false);
    o->addComponent<CircleCollider2D>()->radius = 0.3f;
    auto* completed = Object::create("Completed")->addComponent<LineRenderer>();
    auto* band = Object::create("Band")->addComponent<LineRenderer>();
    completed->setWidth(0.3f);
    completed->startColor = completed->endColor = Color{0, 0, 1, 1};
    band->setWidth(0.2f);
    band->startColor = band->endColor = Color{1, 0, 0, 1};
    // Orders 0, 1 and 2 stack the completed line, the band and the shines, so a shine's colour
    // wins over the line beneath it.
    band->sortingOrder = 1;
    o->addComponent<TimerHoverAction>();
    auto* pen = o->addComponent<CTDPen>();
    pen->completedLineRenderer = completed;
    pen->currentLineRenderer = band;
    pen->_shineForLinerendererLst = {AssetRef<TemplateData>(nullptr, "Kit/PenShine")};
    o->setActive(true);
    pen->AddCompletedPosition({-8, -3, 0});
    pen->AddCompletedPosition({7, -3, 0});  // 15 long: its middle 6 gets shines at x = 2.5 and -0.5
    frames(1);
    // Shines show as small yellow squares where the pen placed them.
    auto shine = rendertest::solidSprite(1, 1, Color32{255, 200, 0, 255}, 2.f);
    // The template holds only a bare object, so each shine gets a sprite here to become visible.
    // Shines are looked for among the board's children, beside the pen, and matched by name prefix
    // so that the pen itself is passed over.
    int shines = 0;
    for (int i = 0; i < board->transform().childCount(); ++i) {
        Object& s = board->transform().child(i)->object();
        if (s.name().rfind("Shine", 0) != 0) continue;
        auto* r = s.addComponent<SpriteRenderer>();
        r->sprite = shine;
        r->sortingOrder = 2;
        ++shines;
    }
    EXPECT_EQ(shines, 2);
    frames(1);
    Picture p = render::captureScreen().picture;
    if (const char* dir = std::getenv("KIT_CAPTURE_DIR")) writePngFile(std::string(dir) + "/pen.png", p);
    auto at = [&](Vec2 w) {
        Vec2i q = px(w);
        return p.pixel(q.x, q.y);
    };
    EXPECT_EQ(at({-6, -3}), (Color32{0, 0, 255, 255}));   // the completed line
    // At y = 0 the band is halfway between its ends, so x = (7 + 8) / 2 = 7.5, which is pixel
    // (350, 100).
    EXPECT_EQ(at({7.5f, 0}), (Color32{255, 0, 0, 255}));  // the band from (7, -3) to the pen at (8, 3)
    EXPECT_EQ(at({2.5f, -3}), (Color32{255, 200, 0, 255}));
    EXPECT_EQ(at({-0.5f, -3}), (Color32{255, 200, 0, 255}));
    // A point away from both lines must keep the camera's background colour.
    EXPECT_EQ(at({-6, 2}), (Color32{255, 255, 255, 255}));
    // The library outlives this test, so the template is taken out again. The pixel checks use
    // EXPECT, so a failed one still gets here.
    TemplateLibrary::get().remove("Kit/PenShine");
}
