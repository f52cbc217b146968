// The 3D painting scene headless: the brush over the house's wall and the sphere in two colours, star
// decals on the sphere and the wall, a fill of the roof and an erase across the wall's stroke, read back
// from the captures; a second run captures the same.
#include <gtest/gtest.h>

#include "AppRun.hpp"
#include "engine/image/Png.hpp"

namespace fs = std::filesystem;

namespace {

// The scene before any input and after all the strokes. A picture stays empty when its capture
// could not be read.
struct Shots {
    engine::Picture clean, painted;
};

// Takes the clean capture before the first input, so the two pictures can be compared pixel by
// pixel. The order of the script matters: the first drag uses the starting colour, each button
// changes what later input does, and the eraser comes last, covering x 600 to 760 of a wall stroke
// that runs from 420 to 940.
Shots paintRun(AppRun& r) {
    const char* script =
        "{\"frames\": 10}\n{\"capture\": \"clean.png\"}\n"
        "{\"drag\": [[420, 380], [700, 380], [940, 385]], \"seconds\": 0.5}\n"
        "{\"tap\": \"BlueButton\"}\n{\"drag\": [[1200, 420], [1290, 480], [1380, 540]], \"seconds\": 0.4}\n"
        "{\"tap\": \"DecalButton\"}\n{\"tap\": \"GreenButton\"}\n"
        "{\"drag\": [[1180, 590], [1320, 610]], \"seconds\": 0.4}\n{\"tap\": [860, 620]}\n"
        "{\"tap\": \"FillButton\"}\n{\"tap\": \"YellowButton\"}\n{\"tap\": [660, 200]}\n"
        "{\"tap\": \"EraserButton\"}\n{\"drag\": [[600, 380], [760, 380]], \"seconds\": 0.3}\n"
        "{\"frames\": 3}\n{\"capture\": \"painted.png\"}\n{\"quit\": true}\n";
    Shots s;
    r = runApp("--scene scenes/Paint3DTest.json", script, [&](const fs::path& shots) {
        auto a = engine::readPngFile((shots / "clean.png").string());
        auto b = engine::readPngFile((shots / "painted.png").string());
        if (a.ok()) s.clean = std::move(*a.picture);
        if (b.ok()) s.painted = std::move(*b.picture);
    });
    return s;
}

// Largest gap in any one colour channel, ignoring alpha: (200, 100, 50) against (190, 103, 50)
// gives 10.
int difference(engine::Color32 a, engine::Color32 b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

}  // namespace

TEST(Paint3DRun, BrushDecalFillAndEraserLandOnTheWallTheSphereAndTheRoof) {
    AppRun r;
    Shots s = paintRun(r);
    ASSERT_EQ(r.status, 0) << r.log;
    // An unreadable capture leaves the picture empty, so this stops the test before any pixel is
    // read.
    ASSERT_FALSE(s.painted.empty()) << r.log;
    // Placed after the status check, so a run that fails still fails the test on a machine without
    // offscreen GL.
    if (r.log.find("has no pixels") != std::string::npos) GTEST_SKIP() << "no offscreen GL here";
    EXPECT_EQ(r.log.find("uv islands overlap"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("[error]"), std::string::npos) << r.log;
    // Script points are top-left; pictures are stored bottom-up.
    auto at = [](const engine::Picture& p, int x, int y) { return p.pixel(x, 1079 - y); };
    // One point in script coordinates with the rule its colour must meet. The rules are lambdas
    // without captures, which is what lets them convert to a plain function pointer.
    struct Check {
        const char* what;
        int x, y;
        bool (*ok)(engine::Color32 painted, engine::Color32 clean);
    };
    // The points follow the script: x 470 is on the wall stroke but left of the eraser's start at
    // 600, while 680 is in the middle of its path. The erased point may differ from the clean
    // picture by up to 11, the untouched points only by up to 3.
    const Check checks[] = {
        {"the red stroke on the wall", 470, 380,
         [](engine::Color32 c, engine::Color32) { return c.r > c.g + 60 && c.r > c.b + 60; }},
        {"erased back to the wall's colour", 680, 380,
         [](engine::Color32 c, engine::Color32 was) { return difference(c, was) < 12; }},
        {"the blue stroke on the sphere", 1290, 480,
         [](engine::Color32 c, engine::Color32) { return c.b > c.r + 40 && c.b > c.g + 20; }},
        {"a green star on the sphere", 1180, 590,
         [](engine::Color32 c, engine::Color32) { return c.g > c.r + 30 && c.g > c.b + 30; }},
        {"a green star on the wall", 860, 620,
         [](engine::Color32 c, engine::Color32) { return c.g > c.r + 30 && c.g > c.b + 30; }},
        {"the roof filled yellow", 660, 200,
         [](engine::Color32 c, engine::Color32) { return c.r > 180 && c.g > 160 && c.b < 120; }},
        {"the wall away from every stroke", 440, 650,
         [](engine::Color32 c, engine::Color32 was) { return difference(c, was) < 4; }},
        {"the sphere away from every stroke", 1360, 400,
         [](engine::Color32 c, engine::Color32 was) { return difference(c, was) < 4; }},
    };
    for (const Check& c : checks) {
        // Both pictures are read at the same flipped row; script y 380 is stored row 1079 - 380 =
        // 699.
        engine::Color32 p = at(s.painted, c.x, c.y), was = at(s.clean, c.x, c.y);
        EXPECT_TRUE(c.ok(p, was)) << c.what << " at " << c.x << ", " << c.y << ": " << int(p.r) << " "
                                  << int(p.g) << " " << int(p.b) << " (clean " << int(was.r) << " "
                                  << int(was.g) << " " << int(was.b) << ")";
    }

    // Comparing the clean pictures as well shows whether a mismatch comes from drawing the scene
    // or from painting it.
    AppRun again;
    Shots t = paintRun(again);
    ASSERT_EQ(again.status, 0) << again.log;
    EXPECT_TRUE(s.clean == t.clean);
    EXPECT_TRUE(s.painted == t.painted) << "a second run paints the same";
}
