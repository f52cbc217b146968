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
