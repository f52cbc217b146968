// Line and trail renderers: point bookkeeping on the null backend, and their pixels through offscreen GL.
#include "RenderFixtures.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Screen.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/LineRenderer.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/TrailRenderer.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
using namespace rendertest;

namespace {
// Checks which points line and trail renderers hold, then what those points look like on screen.
// The first fixture uses the null backend, where only the point lists matter; the second reads
// pixels from an offscreen context. A trail takes its points from the object's position as frames
// run, so the tests move the object first and step afterwards. Lines get their points directly and
// need a frame only to be drawn.
class LineTrailTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        render::useNullBackend();
        Screen::setSize(32, 16);
    }
};
}  // namespace

TEST_F(LineTrailTest, LinePointsGrowAndBadIndicesLog) {
    auto* line = Object::create("line")->addComponent<LineRenderer>();
    for (int i = 0; i < 5; ++i) line->addPosition({static_cast<float>(i), 0, 0});
    EXPECT_EQ(line->positionCount(), 5);
    line->setPosition(2, {2, 3, 0});
    EXPECT_EQ(line->getPosition(2), Vec3(2, 3, 0));
    line->setPositionCount(7);
    // Growing from 5 to 7 points repeats the last one, (4, 0, 0), in the new places.
    EXPECT_EQ(line->getPosition(6), Vec3(4, 0, 0));
    log::Capture logs;
    // Valid indices are now 0 to 6. Both 7 and -1 log one error each, and the bad read returns a
    // zero vector.
    line->setPosition(7, {0, 0, 0});
    EXPECT_EQ(line->getPosition(-1), Vec3(0, 0, 0));
    EXPECT_EQ(logs.count(LogLevel::Error), 2);
}

TEST_F(LineTrailTest, TrailStartsWhereTheObjectWasFirstPlacedAndForgetsOldPoints) {
    cameraAt("Cam", {0, 0}, 8);
    Object* o = Object::create("comet");
    auto* trail = o->addComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.5f;
    o->transform().setPosition({5, 5, 0});  // moved in the frame it was made: no point at the origin
    frames(1);
    ASSERT_EQ(trail->positionCount(), 1);
    EXPECT_EQ(trail->getPosition(0), Vec3(5, 5, 0));
    o->transform().setPosition({5.2f, 5, 0});  // closer than the minimum vertex distance
    frames(1);
    EXPECT_EQ(trail->positionCount(), 1);
    // One unit from the last kept point at (5, 5, 0), beyond the 0.5 minimum, so a second point is
    // added.
    o->transform().setPosition({6, 5, 0});
    frames(1);
    EXPECT_EQ(trail->positionCount(), 2);
    seconds(1.0);  // standing still: old points fade, the object keeps one
    EXPECT_EQ(trail->positionCount(), 1);
    EXPECT_EQ(trail->getPosition(0), Vec3(6, 5, 0));
    // Turned off first, so the next frame does not add the object's own position to the three
    // points given by hand.
    trail->emitting = false;
    trail->clear();
    trail->addPositions(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    frames(1);
    EXPECT_EQ(trail->positionCount(), 3);
    EXPECT_EQ(trail->getPositions()[2], Vec3(2, 0, 0));
}

TEST_F(LineTrailTest, DetachedTrailKeepsFadingUntilItsLifetimeEnds) {
    cameraAt("Cam", {0, 0}, 8);
    Object* parent = Object::create("blade");
    Object* o = Object::create("tip", &parent->transform());
    auto* trail = o->addComponent<TrailRenderer>();
    trail->time = 1.f;
    // Far below the one unit moved per frame, so the steps are not dropped as too close.
    trail->minVertexDistance = 0.01f;
    for (int i = 0; i < 10; ++i) {
        parent->transform().setPosition({static_cast<float>(i), 0, 0});
        frames(1);
    }
    int before = trail->positionCount();
    o->transform().setParent(nullptr, true);
    // An emitting trail keeps a point at its object, so the count could not reach zero without
    // this.
    trail->emitting = false;
    // Half of the one second lifetime: the newest points must still be there.
    seconds(0.5);
    EXPECT_GT(trail->positionCount(), 0);
    EXPECT_LE(trail->positionCount(), before);
    // 1.1 seconds in all, past the lifetime of even the last point.
    seconds(0.6);
    EXPECT_EQ(trail->positionCount(), 0);
}

namespace {
class LineTrailPixelTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The skip returns from SetUp, so neither the lines below nor the test body run without a
        // context.
        if (!render::useOffscreenGL())
            GTEST_SKIP() << "offscreen OpenGL ES 3.0 (EGL surfaceless) is not available here";
        Screen::setSize(32, 16);
        cameraAt("Cam", {0, 0}, 8);  // one unit per pixel; world (0, 0) is pixel (16, 8)
    }
};
}  // namespace

TEST_F(LineTrailPixelTest, LineDrawsItsWidthAlongItsPoints) {
    auto* line = Object::create("line")->addComponent<LineRenderer>();
    line->setPositions(std::vector<Vec3>{{-8, 0, 0}, {8, 0, 0}, {8, 6, 0}});
    line->setWidth(2);
    line->startColor = line->endColor = Color{1, 0, 0, 1};
    frames(1);
    Picture p = render::captureScreen().picture;
    EXPECT_EQ(p.pixel(10, 7), (Color32{255, 0, 0, 255}));  // horizontal run, y in [-1, 1]
    EXPECT_EQ(p.pixel(10, 8), (Color32{255, 0, 0, 255}));
    // Row 9 starts at y = 1, right at the line's upper edge, so it stays clear; row 6 ends at the
    // lower edge.
    EXPECT_EQ(p.pixel(10, 9), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(p.pixel(10, 6), (Color32{0, 0, 0, 255}));
    // Pixel (24, 12) covers world x 8 to 9 and y 4 to 5, well up the second run; pixel 26 starts
    // at x = 10, outside its width.
    EXPECT_EQ(p.pixel(24, 12), (Color32{255, 0, 0, 255}));  // vertical run, x in [7, 9]
    EXPECT_EQ(p.pixel(26, 12), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(p.pixel(4, 8), (Color32{0, 0, 0, 255}));  // before the first point
}

TEST_F(LineTrailPixelTest, TrailFollowsAMovingObject) {
    Object* o = Object::create("comet");
    auto* trail = o->addComponent<TrailRenderer>();
    // Long enough that the first points are still alive when the picture is taken.
    trail->time = 100.f;
    trail->minVertexDistance = 0.5f;
    trail->startWidth = trail->endWidth = 2;
    trail->startColor = trail->endColor = Color{0, 1, 0, 1};
    for (int i = 0; i <= 20; ++i) {
        o->transform().setPosition({-10.f + static_cast<float>(i), 4, 0});
        frames(1);
    }
    Picture p = render::captureScreen().picture;
    // The path from x = -10 to 10 at y = 4 lies on row 12 from pixel 6 to 26, so these samples
    // keep clear of both ends.
    for (int x = 8; x <= 24; x += 4) EXPECT_EQ(p.pixel(x, 12), (Color32{0, 255, 0, 255})) << x;
    EXPECT_EQ(p.pixel(2, 12), (Color32{0, 0, 0, 255}));  // before the first position
    EXPECT_EQ(p.pixel(16, 8), (Color32{0, 0, 0, 255}));  // off the path
}

TEST_F(LineTrailPixelTest, LineFillShowsTheLineUpToItsFillingValue) {
    auto* line = Object::create("line")->addComponent<LineRenderer>();
    line->setPositions(std::vector<Vec3>{{-8, 0, 0}, {8, 0, 0}});
    line->setWidth(2);
    auto m = Material::create("Line Fill");
    // Half of the run from -8 to 8 ends at world x = 0, which is pixel 16: pixel 10 is filled and
    // pixel 21 is not.
    m->setFloat("_FillingValue", 0.5f);
    line->sharedMaterial = m;
    frames(1);
    Picture p = render::captureScreen().picture;
    EXPECT_EQ(p.pixel(10, 8), (Color32{255, 255, 255, 255}));
    EXPECT_EQ(p.pixel(21, 8), (Color32{0, 0, 0, 255}));
}

TEST_F(LineTrailPixelTest, GlowTrailFadesIntoItsOutlineColourAtTheEdges) {
    auto* line = Object::create("glow")->addComponent<LineRenderer>();
    line->setPositions(std::vector<Vec3>{{-8, 0, 0}, {8, 0, 0}});
    line->setWidth(4);
    line->startColor = line->endColor = Color{0, 0, 1, 1};
    auto m = Material::create("Glow Trail");
    m->setColor("_OutlineColor", {1.91f, 0, 0, 1});
    line->sharedMaterial = m;
    frames(1);
    Picture p = render::captureScreen().picture;
    // A width of 4 covers rows 6 to 9, so row 8 touches the centre line and row 6 is the
    // outermost. The centre must keep full blue, while the edge is only required to turn clearly
    // red and lose some blue.
    Color32 centre = p.pixel(16, 8), edge = p.pixel(16, 6);
    EXPECT_EQ(centre.b, 255);
    EXPECT_GT(edge.r, 100);
    EXPECT_LT(edge.b, centre.b);
}
