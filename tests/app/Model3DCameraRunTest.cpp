// The 3D test scene's two virtual cameras headless: the wide view, a button that blends to a close-up
// framing the cow over 1.5 s, and a second button that blends back; particles and a world-space label
// drawn over the lit models.
#include <gtest/gtest.h>

#include <cstdlib>

#include "AppRun.hpp"
#include "engine/image/Png.hpp"

namespace fs = std::filesystem;

namespace {

struct Shots {
    engine::Picture before, during, after, back;
};

Shots runBlend(AppRun& r) {
    const char* script =
        "{\"frames\": 90}\n{\"capture\": \"before.png\"}\n{\"tap\": \"CloseUpButton\"}\n{\"frames\": 45}\n"
        "{\"capture\": \"during.png\"}\n{\"frames\": 60}\n{\"capture\": \"after.png\"}\n"
        "{\"tap\": \"WideViewButton\"}\n{\"frames\": 100}\n{\"capture\": \"back.png\"}\n{\"quit\": true}\n";
    Shots s;
    r = runApp("--scene scenes/Model3DTest.json", script, [&](const fs::path& shots) {
        auto read = [&](const char* name, engine::Picture& into) {
            auto p = engine::readPngFile((shots / name).string());
            if (p.ok()) into = std::move(*p.picture);
        };
        read("before.png", s.before);
        read("during.png", s.during);
        read("after.png", s.after);
        read("back.png", s.back);
    });
    return s;
}

// Share of pixels on an 8-pixel grid that differ by more than 24 in any channel.
double changed(const engine::Picture& a, const engine::Picture& b) {
    int differ = 0, all = 0;
    for (int y = 0; y < a.height(); y += 8)
        for (int x = 0; x < a.width(); x += 8, ++all) {
            const engine::Color32 p = a.pixel(x, y), q = b.pixel(x, y);
            differ += std::abs(p.r - q.r) > 24 || std::abs(p.g - q.g) > 24 || std::abs(p.b - q.b) > 24;
        }
    return static_cast<double>(differ) / all;
}

}  // namespace

TEST(Model3DCameraRun, AButtonBlendsToTheCloseUpAndBackWithParticlesAndAWorldLabel) {
    AppRun r;
    Shots s = runBlend(r);
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_FALSE(s.back.empty()) << r.log;
    if (r.log.find("has no pixels") != std::string::npos) GTEST_SKIP() << "no offscreen GL here";
    EXPECT_EQ(r.log.find("unknown"), std::string::npos) << r.log;
    // Script points are top-left; pictures are stored bottom-up.
    auto at = [](const engine::Picture& p, int x, int y) { return p.pixel(x, 1079 - y); };

    auto plate = [&](const engine::Picture& p, int x, int y) {
        const engine::Color32 c = at(p, x, y);
        return c.r > 230 && c.g > 235 && c.b > 240;
    };
    auto grey = [&](const engine::Picture& p, int x, int y) {
        const engine::Color32 c = at(p, x, y);
        return std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12 && c.r > 120 && c.r < 240;
    };
    auto reddish = [&](const engine::Picture& p, int x, int y) {
        const engine::Color32 c = at(p, x, y);
        return c.r > 200 && c.g < 150 && c.b < 130;
    };
    // Yellow and orange sparks in the square above the emitter, in front of the house and the ground.
    auto sparks = [&](const engine::Picture& p) {
        int n = 0;
        for (int y = 300; y < 640; y += 2)
            for (int x = 860; x < 1200; x += 2) {
                const engine::Color32 c = at(p, x, y);
                n += c.r > 230 && c.g > 150 && c.b < 110;
            }
        return n;
    };

    // The wide view: sky above, the roof, the label's white plate over the cow, sparks.
    EXPECT_GT(at(s.before, 960, 40).b, 200);
    EXPECT_TRUE(reddish(s.before, 720, 380));
    EXPECT_TRUE(plate(s.before, 1200, 455));
    EXPECT_GT(sparks(s.before), 100);
    // The label is drawn in the world: it moves across the screen with the blending camera.
    EXPECT_FALSE(plate(s.before, 1160, 330));
    EXPECT_TRUE(plate(s.during, 1160, 330));
    EXPECT_FALSE(plate(s.during, 1200, 455));
    EXPECT_TRUE(plate(s.after, 940, 110));
    // The close-up: the cow's body fills the middle, where the wide view showed the ground.
    EXPECT_TRUE(grey(s.after, 1000, 560));
    EXPECT_GT(at(s.before, 1000, 560).g, at(s.before, 1000, 560).r);
    // Back on the wide view.
    EXPECT_TRUE(reddish(s.back, 720, 380));
    EXPECT_TRUE(plate(s.back, 1200, 455));

    // A blend midway shows neither end: a fifth of the picture or more differs from each.
    EXPECT_GT(changed(s.before, s.during), 0.2);
    EXPECT_GT(changed(s.during, s.after), 0.2);
    EXPECT_GT(changed(s.before, s.after), 0.2);

    // A second run captures the same pictures.
    AppRun again;
    Shots t = runBlend(again);
    ASSERT_EQ(again.status, 0) << again.log;
    EXPECT_TRUE(s.before == t.before);
    EXPECT_TRUE(s.during == t.during);
    EXPECT_TRUE(s.after == t.after);
    EXPECT_TRUE(s.back == t.back);
}
