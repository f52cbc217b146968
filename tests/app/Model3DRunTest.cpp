// The 3D test scene headless: lit models over the sky, balls falling onto the ground, a tap on the cow
// through the 3D ray caster and a button over the scene.
#include <gtest/gtest.h>

#include "AppRun.hpp"
#include "engine/image/Png.hpp"

namespace fs = std::filesystem;

namespace {
struct Shots {
    engine::Picture before, after;
};

Shots runScene(AppRun& r) {
    const char* script =
        "{\"frames\": 90}\n{\"capture\": \"before.png\"}\n{\"tap\": \"DropButton\"}\n{\"frames\": 60}\n"
        "{\"tap\": \"Cow/TapPoint\"}\n{\"frames\": 5}\n{\"capture\": \"after.png\"}\n{\"quit\": true}\n";
    Shots s;
    r = runApp("--scene scenes/Model3DTest.json", script, [&](const fs::path& shots) {
        auto a = engine::readPngFile((shots / "before.png").string());
        auto b = engine::readPngFile((shots / "after.png").string());
        if (a.ok()) s.before = std::move(*a.picture);
        if (b.ok()) s.after = std::move(*b.picture);
    });
    return s;
}
}  // namespace

TEST(Model3DRun, LitModelsFallingBallsATapOnTheCowAndTheOverlayButton) {
    AppRun r;
    Shots s = runScene(r);
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_FALSE(s.before.empty()) << r.log;
    if (r.log.find("has no pixels") != std::string::npos) GTEST_SKIP() << "no offscreen GL here";
    EXPECT_EQ(r.log.find("Models/"), std::string::npos) << "a model logged a problem:\n" << r.log;
    // Pictures are stored bottom-up: row 1079 is the top of the screen.
    engine::Color32 sky = s.before.pixel(960, 1040);
    EXPECT_GT(sky.b, 200);
    engine::Color32 ground = s.before.pixel(960, 60);
    EXPECT_GT(ground.g, ground.r);
    EXPECT_GT(ground.g, ground.b);
    // The cow's tap shows the green badge at the top right; before it, the sky.
    engine::Color32 badgeBefore = s.before.pixel(1700, 1000);
    engine::Color32 badgeAfter = s.after.pixel(1700, 1000);
    EXPECT_GT(badgeBefore.b, 200);
    EXPECT_LT(badgeAfter.b, 150);
    EXPECT_GT(badgeAfter.g, badgeAfter.r);

    // A second run captures the same pictures.
    AppRun again;
    Shots t = runScene(again);
    ASSERT_EQ(again.status, 0) << again.log;
    EXPECT_TRUE(s.before == t.before);
    EXPECT_TRUE(s.after == t.after);
}

// Painting on models headless: drags over a wall and the sphere in two colours, a fill of the roof and an
// erase across the wall's stroke.
TEST(Model3DRun, PaintingLandsOnTheWallTheSphereAndTheRoof) {
    const char* script =
        "{\"frames\": 10}\n{\"capture\": \"clean.png\"}\n"
        "{\"drag\": [[420, 430], [700, 430], [900, 440]], \"seconds\": 0.5}\n"
        "{\"drag\": [[1230, 470], [1290, 500], [1340, 520]], \"seconds\": 0.3}\n"
        "{\"tap\": \"BlueBrushButton\"}\n{\"drag\": [[1250, 540], [1320, 550]], \"seconds\": 0.3}\n"
        "{\"tap\": \"FillButton\"}\n{\"tap\": [660, 225]}\n"
        "{\"tap\": \"EraserButton\"}\n{\"drag\": [[600, 432], [720, 432]], \"seconds\": 0.3}\n"
        "{\"frames\": 3}\n{\"capture\": \"painted.png\"}\n{\"quit\": true}\n";
    engine::Picture clean, painted;
    AppRun r = runApp("--scene scenes/Paint3DTest.json", script, [&](const fs::path& shots) {
        auto a = engine::readPngFile((shots / "clean.png").string());
        auto b = engine::readPngFile((shots / "painted.png").string());
        if (a.ok()) clean = std::move(*a.picture);
        if (b.ok()) painted = std::move(*b.picture);
    });
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_FALSE(painted.empty()) << r.log;
    if (r.log.find("has no pixels") != std::string::npos) GTEST_SKIP() << "no offscreen GL here";
    EXPECT_EQ(r.log.find("uv islands overlap"), std::string::npos) << r.log;
    // Script points are top-left; pictures are stored bottom-up.
    auto at = [](const engine::Picture& p, int x, int y) { return p.pixel(x, 1079 - y); };
    // Above the left window (not a paintable part, it stands in front of the wall).
    engine::Color32 wall = at(painted, 440, 405);
    engine::Color32 erased = at(painted, 660, 432), before = at(clean, 660, 432);
    EXPECT_GT(wall.r, wall.g + 60) << "the red stroke on the wall";
    EXPECT_LT(std::abs(erased.r - before.r), 12) << "erased back to the wall's colour";
    engine::Color32 roof = at(painted, 660, 225);
    EXPECT_GT(roof.g, 180) << "the roof filled yellow";
    engine::Color32 blue = at(painted, 1290, 545);
    EXPECT_GT(blue.b, blue.r + 40) << "the blue stroke on the sphere";
}
