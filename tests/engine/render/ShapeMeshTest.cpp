// Spline-shaped fills and run-time meshes.
#include "RenderFixtures.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Screen.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/MeshRenderer.hpp"
#include "engine/render/SplineShape.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
using namespace rendertest;

namespace {
// Checks polygon triangulation, the outline a SplineShape builds from its points, and how a shape
// and a hand-made mesh appear on screen. The geometry tests compare the summed triangle area with
// the known area of the polygon, which shows gaps without depending on how it was cut up. Changes
// to a shape's points take effect through rebuild(), so the tests call it after each edit and
// before reading the outline. The drawing test needs offscreen OpenGL and is skipped without it.
float areaOf(const std::vector<Vec2>& p, const std::vector<uint32_t>& tris) {
    float a = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        Vec2 u = p[tris[i + 1]] - p[tris[i]], v = p[tris[i + 2]] - p[tris[i]];
        // Half the absolute cross product, so winding does not matter: (0, 0), (0, 2), (1, 2)
        // gives |0 * 2 - 2 * 1| / 2 = 1.
        a += std::fabs(u.x * v.y - u.y * v.x) * 0.5f;
    }
    return a;
}
class ShapeMeshTest : public EngineTest {};
}  // namespace

TEST_F(ShapeMeshTest, TriangulationCoversConcavePolygonsInEitherWinding) {
    // An L shape of area 3, clockwise, then counter-clockwise.
    std::vector<Vec2> l = {{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}};
    for (int pass = 0; pass < 2; ++pass) {
        auto tris = triangulatePolygon(l);
        // Six corners make 6 - 2 = 4 triangles, or 12 indices.
        ASSERT_EQ(tris.size(), 12u);
        EXPECT_NEAR(areaOf(l, tris), 3.f, 1e-5);
        std::reverse(l.begin(), l.end());
    }
    EXPECT_TRUE(triangulatePolygon({{0, 0}, {1, 1}}).empty());
}

TEST_F(ShapeMeshTest, SplineOutlineFollowsTheCurvesAndRebuildsOnRequest) {
    Object* o = Object::create("road");
    auto* shape = o->addComponent<SplineShape>();
    shape->points = {{{0, 0}}, {{4, 0}}, {{4, 4}}, {{0, 4}}};
    ASSERT_TRUE(shape->rebuild());
    EXPECT_EQ(shape->outline().size(), 4u);  // straight sides need no samples between points
    EXPECT_NEAR(areaOf(shape->outline(), shape->triangles()), 16.f, 1e-4);
    // Bulge the bottom side downwards with tangents.
    shape->points[0].rightTangent = {1, -2};
    shape->points[1].leftTangent = {-1, -2};
    // An even number of segments puts a sample exactly at the middle of the curve, where the dip
    // is deepest; the check for -1.5 relies on that.
    shape->segmentsPerCurve = 8;
    ASSERT_TRUE(shape->rebuild());
    // The three straight sides give one point each and the curve gives eight, its start included.
    EXPECT_EQ(shape->outline().size(), 3u + 8u);
    float lowest = 0;
    for (Vec2 p : shape->outline()) lowest = std::min(lowest, p.y);
    EXPECT_NEAR(lowest, -1.5f, 1e-3);  // a cubic with both handles at -2 dips to 3/4 of that
    EXPECT_GT(areaOf(shape->outline(), shape->triangles()), 16.f);
    log::Capture logs;
    shape->points.resize(2);
    EXPECT_FALSE(shape->rebuild());
    EXPECT_EQ(logs.count(LogLevel::Error), 1);
}

TEST_F(ShapeMeshTest, ShapeAndMeshDrawInTheSort) {
    if (!render::useOffscreenGL())
        GTEST_SKIP() << "offscreen OpenGL ES 3.0 (EGL surfaceless) is not available here";
    // With the camera below, one unit is one pixel and world (x, y) lands on pixel (x + 16, y +
    // 8). The mesh at (4, 0) therefore fills columns 20 to 23 and rows 8 to 11.
    Screen::setSize(32, 16);
    cameraAt("Cam", {0, 0}, 8);
    Object* o = Object::create("ground");
    auto* shape = o->addComponent<SplineShape>();
    shape->points = {{{-8, -8}}, {{0, -8}}, {{0, 0}}, {{-8, 0}}};
    auto fill = Texture::create(Picture(2, 2, PixelFormat::RGBA8, {0, 255, 0, 255}));
    fill->pixels().setPixel(1, 1, {0, 0, 255, 255});
    fill->setFilterMode(FilterMode::Point);
    shape->fillTexture = fill;
    shape->fillPixelsPerUnit = 1;  // one texel per unit: a checker of green and one blue texel in four
    ASSERT_TRUE(shape->rebuild());

    Object* m = Object::create("chunk");
    m->transform().setPosition({4, 0, 0});
    auto* mr = m->addComponent<MeshRenderer>();
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    mesh->colors.assign(4, Color{1, 0, 0, 1});
    mesh->triangles = {0, 1, 2, 0, 2, 3};
    mr->mesh = mesh;
    mr->sortingOrder = 1;
    frames(1);
    Picture p = render::captureScreen().picture;
    EXPECT_EQ(p.pixel(8, 0), (Color32{0, 255, 0, 255}));    // world (-8, -8): texel (0, 0)
    EXPECT_EQ(p.pixel(9, 1), (Color32{0, 0, 255, 255}));    // world (-7, -7): texel (1, 1)
    EXPECT_EQ(p.pixel(16, 4), (Color32{0, 0, 0, 255}));     // outside the shape
    EXPECT_EQ(p.pixel(21, 10), (Color32{255, 0, 0, 255}));  // the mesh
    mesh->triangles.push_back(9);  // a bad index: skipped with one log line, no crash
    mesh->triangles.push_back(0);
    mesh->triangles.push_back(1);
    log::Capture logs;
    // Two frames draw the bad triangle (9, 0, 1) twice, yet one error is expected: the message
    // must not repeat per frame.
    frames(2);
    EXPECT_EQ(logs.count(LogLevel::Error), 1);
}
