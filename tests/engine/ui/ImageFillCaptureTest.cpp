// Tiled images and the radial 90 and 180 fills: meshes checked on their own, and the pixels drawn
// through offscreen OpenGL against the exact wedge (skipped where no GL context can be created).
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.hpp"
#include "engine/core/Screen.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/Image.hpp"

using namespace engine;

namespace {

// The split is at w / 2 in whole pixels: a 10-pixel tile has columns 0 to 4 red and 5 to 9 blue.
// Colour depends on x alone, so a probe can tell where it is within a tile horizontally but not
// vertically.
std::shared_ptr<Sprite> solid(int w, int h, Vec4 border = {0, 0, 0, 0}) {
    Picture p(w, h, PixelFormat::RGBA8, {255, 255, 255, 255});
    // Left half red, right half blue, so tiles show where they repeat.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.setPixel(x, y, x < w / 2 ? Color32{255, 0, 0, 255} : Color32{0, 0, 255, 255});
    return Sprite::create(Texture::create(p, "tile"), {0, 0, static_cast<float>(w), static_cast<float>(h)},
                          {0.5f, 0.5f}, 100.f, "tile", border);
}

// Whether the unit-box point n lies in the wedge of a radial 90 or 180 fill.
bool inWedge(Vec2 n, bool ninety, int origin, bool clockwise, float amount) {
    const float pi = 3.14159265358979f;
    // Origins run clockwise from the lower left with y up: lower left, upper left, upper right,
    // lower right.
    const Vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // For the half-circle fill the centres are edge midpoints, in the order bottom, left, top,
    // right.
    const Vec2 edges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
    // The angle at which each origin's wedge begins when swept counter-clockwise. One table serves
    // both fills: origin 0 spans 0 to pi/2 from the lower left corner, and 0 to pi from the bottom
    // edge.
    const float bases[4] = {0, -pi / 2, pi, pi / 2};
    const Vec2 c = ninety ? corners[origin] : edges[origin];
    const float span = ninety ? pi / 2 : pi;
    // A clockwise fill starts at the far end of the span and sweeps back. At the lower left corner
    // it starts at pi/2, straight up, and an amount of 0.5 reaches down to pi/4.
    const float a0 = clockwise ? bases[origin] + span : bases[origin];
    float rel = std::atan2(n.y - c.y, n.x - c.x) - a0;
    if (clockwise) rel = -rel;
    // fmod keeps the sign of its input, so 2 pi is added and the remainder taken again to land in
    // 0 to 2 pi. For the upper right corner, counter-clockwise, the box's middle has angle -3pi/4;
    // less the base pi that is -7pi/4, which wraps to pi/4 and so lies inside the quarter. Without
    // the wrap, a negative angle would pass the comparison below wherever the point was.
    rel = std::fmod(std::fmod(rel, 2 * pi) + 2 * pi, 2 * pi);
    return rel <= span * amount;
}

class ImageFillTest : public UiTest {};

TEST_F(ImageFillTest, TiledRepeatsAtNativeSizeAndCutsTheLastRowAndColumn) {
    auto* canvas = makeCanvas();
    // 35 / 10 rounds up to 4 columns and 25 / 10 to 3 rows, with 4 vertices for each tile: 48 in
    // all.
    RectTransform* r = makeRect("Tiles", &canvas->transform(), {35, 25});
    auto* img = r->object().addComponent<Image>();
    img->setSprite(solid(10, 10));
    img->type = ImageType::Tiled;
    UiMesh m;
    img->populateMesh(m);
    ASSERT_EQ(m.vertices.size(), 4u * 4 * 3) << "4 columns by 3 rows";
    // The last column is 5 units of a 10-unit tile: half its texture.
    float maxX = -1e9f, maxU = 0;
    // A new maximum also passes the second test, so maxU is read from a vertex on the right-hand
    // edge. The exact comparison works because maxX is a copy of one of these same values.
    for (const UiVertex& v : m.vertices) {
        if (v.position.x > maxX) maxX = v.position.x;
        if (v.position.x == maxX) maxU = v.uv.x;
    }
    EXPECT_NEAR(maxX, r->rect().xMax(), 1e-3f);
    EXPECT_NEAR(maxU, 0.5f, 1e-3f);
}

TEST_F(ImageFillTest, TiledWithABorderSlicesTheBorderAndTilesTheCentre) {
    auto* canvas = makeCanvas();
    RectTransform* r = makeRect("Tiles", &canvas->transform(), {30, 20});
    auto* img = r->object().addComponent<Image>();
    // The border takes 2 units from each side, leaving a centre of 30 - 4 by 20 - 4 and a
    // repeating part of 10 - 4 = 6. 26 / 6 rounds up to 5 and 16 / 6 to 3; the top and bottom
    // edges repeat 5 times each and the sides 3 times each.
    img->setSprite(solid(10, 10, {2, 2, 2, 2}));
    img->type = ImageType::Tiled;
    UiMesh m;
    img->populateMesh(m);
    // Centre 26 x 16 in 6 x 6 tiles: 5 x 3; corners 4; edges 2 x 5 + 2 x 3.
    EXPECT_EQ(m.vertices.size(), 4u * (15 + 4 + 10 + 6));
}

class ImageFillCaptureTest : public ImageFillTest {
  protected:
    void SetUp() override {
        ImageFillTest::SetUp();
        // A skip in SetUp keeps the test body from running, but TearDown still runs, so the null
        // backend is put back in that case too.
        if (!render::useOffscreenGL())
            GTEST_SKIP() << "offscreen OpenGL ES 3.0 (EGL surfaceless) is not available here";
        Screen::setSize(200, 200);
        Object* camObj = Object::create("Main Camera");
        camObj->transform().setPosition({0, 0, -10});
        // A black background lets a colour channel above 127 stand for a drawn pixel.
        camObj->addComponent<Camera>()->backgroundColor = {0, 0, 0, 1};
        camObj->setTag("MainCamera");
    }
    void TearDown() override {
        // The backend is switched back here so that later tests in the same process do not go on
        // drawing through OpenGL.
        render::useNullBackend();
        ImageFillTest::TearDown();
    }
};

TEST_F(ImageFillCaptureTest, RadialNinetyAndOneEightyDrawExactWedges) {
    auto* canvas = makeCanvas();
    RectTransform* r = makeRect("Fill", &canvas->transform(), {100, 100});
    auto* img = r->object().addComponent<Image>();
    img->type = ImageType::Filled;
    // Two methods, four origins, two directions and three amounts give 48 captures from one image,
    // which is changed in place.
    for (bool ninety : {true, false})
        for (int origin = 0; origin < 4; ++origin)
            for (bool clockwise : {true, false})
                for (float amount : {0.25f, 0.5f, 1.f}) {
                    img->fillMethod = ninety ? FillMethod::Radial90 : FillMethod::Radial180;
                    img->fillOrigin = origin;
                    img->fillClockwise = clockwise;
                    img->setFillAmount(amount);
                    // The new fill settings need a frame to be drawn before the screen is
                    // captured.
                    frames(1);
                    render::Capture cap = render::captureScreen();
                    ASSERT_TRUE(cap.hasPixels);
                    int wrong = 0;
                    // The image covers pixels 50..149 on both axes (rows bottom-up).
                    for (int y = 0; y < 100; ++y)
                        for (int x = 0; x < 100; ++x) {
                            const bool lit = cap.picture.pixel(50 + x, 50 + y).r > 127;
                            // The half pixel samples the pixel's centre: x = 0 becomes 0.005.
                            // Capture rows run bottom-up, so y needs no flip to match inWedge().
                            const Vec2 n((x + 0.5f) / 100.f, (y + 0.5f) / 100.f);
                            if (lit != inWedge(n, ninety, origin, clockwise, amount)) ++wrong;
                        }
                    // Up to 249 of the 10,000 pixels may differ, which leaves room for rounding
                    // along the wedge's slanted edge but not for a wrong origin or direction.
                    EXPECT_LT(wrong, 250) << (ninety ? "radial 90" : "radial 180") << " origin " << origin
                                          << (clockwise ? " clockwise " : " counter-clockwise ") << amount;
                }
}

TEST_F(ImageFillCaptureTest, TiledPixelsRepeatTheSpriteFromTheLowerLeft) {
    auto* canvas = makeCanvas();
    RectTransform* r = makeRect("Tiles", &canvas->transform(), {35, 20});
    auto* img = r->object().addComponent<Image>();
    img->setSprite(solid(10, 10));
    img->type = ImageType::Tiled;
    frames(1);
    render::Capture cap = render::captureScreen();
    ASSERT_TRUE(cap.hasPixels);
    // The rect spans x 82.5..117.5 and y 90..110 on the 200 x 200 screen.
    const int y = 100;
    // Tiles start at x = 82.5, 92.5, 102.5 and 112.5, each with 5 red units and then 5 blue. The
    // centre of pixel 85 is 3 units in, so red; 90 is 8 in, blue; 95 is 3 into the second tile;
    // 110 is 8 into the third; 114 is 2 into the cut last tile, still red. 120 lies past the right
    // edge and shows the background.
    struct Probe {
        int x;
        bool red, blue;
    } probes[] = {{85, true, false},  {90, false, true},  {95, true, false},
                  {110, false, true}, {114, true, false}, {120, false, false}};
    for (const auto& p : probes) {
        Color32 c = cap.picture.pixel(p.x, y);
        EXPECT_EQ(c.r > 127, p.red) << p.x;
        EXPECT_EQ(c.b > 127, p.blue) << p.x;
    }
}

}  // namespace
