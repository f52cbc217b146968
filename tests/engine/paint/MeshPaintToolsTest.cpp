// Painting through the tools with touch 0 and the main camera: strokes, the press colour, which part a
// ray paints, decals, and what a capture of a painted seam shows.
#include <glm/gtc/quaternion.hpp>

#include "MeshPaintFixtures.hpp"
#include "engine/render/Graphics.hpp"

using namespace meshpainttest;

namespace {

constexpr Color32 kBlue{0, 0, 255, 255};

Vec3 onUnitSphere(float longitudeDegrees, float latitudeDegrees = 0) {
    float a = glm::radians(longitudeDegrees), b = glm::radians(latitudeDegrees);
    return {std::sin(a) * std::cos(b), std::sin(b), -std::cos(a) * std::cos(b)};
}

}  // namespace

TEST_F(MeshPaintToolTest, AFastDragLeavesNoGapAndTheColourIsTakenAtThePress) {
    MeshPaintable* p = part("ball", uvSphere(1), {0, 0, 0}, 256);
    auto* brush = Object::create("brush")->addComponent<MeshPaintBrush>();
    brush->radius = 0.08f;
    brush->hardness = 1;
    brush->color = {1, 0, 0, 1};
    frames(2);
    // One move across 100 degrees of the front: the chord between the hits runs 0.36 under the surface.
    input::touchDown(screenOf(onUnitSphere(-50)));
    frames(1);
    brush->color = {0, 0, 1, 1};  // changed mid-stroke: the stroke keeps the colour of its press
    input::touchMove(screenOf(onUnitSphere(50)));
    frames(1);
    input::touchUp();
    frames(1);
    for (int deg = -50; deg <= 50; deg += 5)
        EXPECT_EQ(texelAt(*p, onUnitSphere(static_cast<float>(deg))), kRed) << deg;
    // The next press takes the colour set since.
    stroke({onUnitSphere(0, 40)});
    EXPECT_EQ(texelAt(*p, onUnitSphere(0, 40)), kBlue);
    EXPECT_EQ(texelAt(*p, onUnitSphere(0, 0)), kRed);
}

TEST_F(MeshPaintToolTest, TheRayPaintsTheNearestEnabledPartOnly) {
    struct Case {
        bool frontEnabled;
        bool frontPainted, backPainted;
    };
    for (Case c : {Case{true, true, false}, Case{false, false, true}}) {
        SCOPED_TRACE(c.frontEnabled ? "front enabled" : "front disabled");
        SetUp();  // a fresh runtime per case
        MeshPaintable* front = part("front", plate(0.01f), {0, 0, 0});
        MeshPaintable* back = part("back", plate(0.01f), {0, 0, 0.5f});
        auto* brush = Object::create("brush")->addComponent<MeshPaintBrush>();
        brush->radius = 0.6f;  // reaches the back plate: only the part the ray meets takes paint
        brush->color = {1, 0, 0, 1};
        frames(2);
        front->setEnabled(c.frontEnabled);
        stroke({{0, 0, 0}});
        EXPECT_EQ(painted(*front, kRed) > 0, c.frontPainted);
        EXPECT_EQ(painted(*back, kRed) > 0, c.backPainted);
    }
}

TEST_F(MeshPaintToolTest, OfTwoTouchingHalvesTheDisabledOneStaysClean) {
    for (bool lowerEnabled : {false, true}) {
        SCOPED_TRACE(lowerEnabled ? "lower enabled" : "lower disabled");
        SetUp();  // a fresh runtime per case
        MeshPaintable* upper = part("upper", uvSphere(1, 32, 16, 0, 8));
        MeshPaintable* lower = part("lower", uvSphere(1, 32, 16, 8, 16));
        auto* brush = Object::create("brush")->addComponent<MeshPaintBrush>();
        brush->radius = 0.3f;
        brush->hardness = 1;
        frames(2);
        lower->setEnabled(lowerEnabled);
        // Down across the equator where the halves meet.
        stroke({onUnitSphere(0, 20), onUnitSphere(0, 0), onUnitSphere(0, -20)});
        EXPECT_GT(painted(*upper, kRed), 0);
        EXPECT_EQ(painted(*lower, kRed) > 0, lowerEnabled);
    }
}

TEST_F(MeshPaintToolTest, ADecalOnATiltedPlaneIsTheStampProjectedAlongTheView) {
    auto mesh = plate(0.01f);
    MeshPaintable* p = part("plate", mesh, {0, 0, 0}, 256);
    p->transform().setLocalEulerAngles({45, 0, 0});
    auto* decal = Object::create("decal")->addComponent<MeshPaintDecal>();
    decal->size = 0.5f;
    decal->color = {1, 0, 0, 1};
    frames(2);
    Ray view{cam_->transform().position(), Vec3(0, 0, 0) - cam_->transform().position()};
    auto hit = p->raycast(view);
    ASSERT_TRUE(hit.has_value());
    stroke({hit->point});
    // Reference: a texel is painted when its surface point lies in the round stamp seen along the view
    // (x and y about the hit) within size / 2 in depth, on the faces towards the camera.
    Mat4 w = p->transform().localToWorldMatrix();
    const Picture& pic = p->paintTexture()->picture();
    int want = 0, mismatches = 0, backPainted = 0;
    float reachX = 0, reachY = 0;
    forEachInsideTexel(*mesh, *p->bake(), [&](int x, int y, Vec3 local, int triangle) {
        bool isRed = pic.pixel(x, y) == kRed;
        Vec3 X = Vec3(w * Vec4(local, 1));
        Vec3 d = X - hit->point;
        bool front = triangle < 2;  // the plate's first quad faces the camera
        bool inside = front && d.x * d.x + d.y * d.y <= 0.0625f && std::fabs(d.z) <= 0.25f;
        // Texels right on the stamp's rim may go either way in floating point.
        bool rim = std::fabs(std::sqrt(d.x * d.x + d.y * d.y) - 0.25f) < 2e-3f;
        want += inside;
        if (!rim) mismatches += inside != isRed;
        if (!front) backPainted += isRed;
        if (isRed) {
            reachX = std::max(reachX, std::fabs(local.x));
            reachY = std::max(reachY, std::fabs(local.y));
        }
    });
    EXPECT_GT(want, 500);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(backPainted, 0);
    // On the plate the round stamp stretches by 1 / cos 45 along the tilt.
    EXPECT_NEAR(reachX, 0.25f, 0.02f);
    EXPECT_NEAR(reachY, 0.25f * std::sqrt(2.f), 0.03f);
}

TEST_F(MeshPaintToolTest, ADecalDragStampsAtThePressAndEveryHalfSizeOfTravel) {
    MeshPaintable* p = part("plate", plate(0.01f), {0, 0, 0}, 512);
    auto* decal = Object::create("decal")->addComponent<MeshPaintDecal>();
    decal->size = 0.2f;
    decal->color = {1, 0, 0, 1};
    frames(2);
    // Moves of 0.03 a frame, each shorter than the 0.1 between stamps.
    std::vector<Vec3> path;
    for (int i = 0; i <= 40; ++i) path.push_back({-0.6f + 0.03f * static_cast<float>(i), 0, -0.005f});
    stroke(path);
    // Stamps at x = -0.6, -0.5, ... (the last may fall just short of 0.6): the path is covered, and near the
    // stamps' top edge only their centres are painted.
    for (int i = 0; i <= 23; ++i) {
        float x = -0.6f + 0.05f * static_cast<float>(i);
        EXPECT_EQ(texelAt(*p, {x, 0, -0.005f}), kRed) << x;
    }
    for (int k = 0; k <= 11; ++k) {
        float c = -0.6f + 0.1f * static_cast<float>(k);
        EXPECT_EQ(texelAt(*p, {c, 0.095f, -0.005f}), kRed) << "stamp at " << c;
        if (k < 11)
            EXPECT_NE(texelAt(*p, {c + 0.05f, 0.095f, -0.005f}), kRed) << "between " << c << " and the next";
    }
    EXPECT_NE(texelAt(*p, {0.75f, 0, -0.005f}), kRed);
    EXPECT_NE(texelAt(*p, {-0.75f, 0, -0.005f}), kRed);
}

TEST_F(MeshPaintToolTest, ACaptureShowsNoUnpaintedTexelAlongTheSeam) {
    if (!render::useOffscreenGL())
        GTEST_SKIP() << "offscreen OpenGL ES 3.0 (EGL surfaceless) is not available here";
    cam_->backgroundColor = {0, 0, 0, 1};
    // Two uv islands meeting along the meridian at -x, turned towards the camera: the texture is sampled
    // bilinearly across each island's edge, where only the gutter lies beyond.
    MeshPaintable* p = part("ball", splitSphere(1), {0, 0, 0}, 128);
    p->meshRenderer()->setMaterial(Material::create("Mesh/Unlit"));
    p->transform().setLocalEulerAngles({0, -90, 0});
    ASSERT_NEAR(Vec3(p->transform().localToWorldMatrix() * Vec4(-1, 0, 0, 0)).z, -1.f, 1e-4f);
    auto* brush = Object::create("brush")->addComponent<MeshPaintBrush>();
    brush->radius = 0.45f;
    brush->hardness = 1;
    frames(2);
    stroke({{0, 0.15f, -1}, {0, -0.15f, -1}});
    frames(1);
    Picture shot = render::captureScreen().picture;
    // About 137 pixels a unit at the sphere's front: 30 pixels round the centre lie well inside the paint.
    int white = 0, red = 0;
    for (int y = 170; y <= 230; ++y)
        for (int x = 170; x <= 230; ++x) {
            Color32 c = shot.pixel(x, y);
            if (c.r > 200 && c.g < 60 && c.b < 60) ++red;
            if (c.g > 60 || c.b > 60) ++white;
        }
    EXPECT_GT(red, 3000);
    EXPECT_EQ(white, 0) << "unpainted texels show along the seam";
}

TEST_F(MeshPaintToolTest, AStampPicturesAlphaShapesTheDecalInTheToolsColour) {
    MeshPaintable* p = part("plate", plate(0.01f), {0, 0, 0}, 256);
    frames(2);
    // Opaque on its left half (blue, which the tool's colour replaces), clear on its right.
    Picture stamp(2, 1, PixelFormat::RGBA8, {0, 0, 255, 255});
    stamp.setPixel(1, 0, {0, 0, 255, 0});
    p->decal({0, 0, -0.005f}, {0, 0, 1}, {0, 1, 0}, 0.5f, {1, 0, 0, 1}, &stamp);
    EXPECT_EQ(texelAt(*p, {-0.22f, 0.22f, -0.005f}), kRed) << "a square stamp's corner";
    EXPECT_EQ(texelAt(*p, {-0.1f, -0.1f, -0.005f}), kRed);
    EXPECT_NE(texelAt(*p, {0.1f, 0, -0.005f}), kRed) << "the clear half";
    EXPECT_NE(texelAt(*p, {-0.3f, 0, -0.005f}), kRed) << "beyond the stamp";
}
