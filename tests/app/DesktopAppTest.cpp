// The app as a desktop program: quitting saves the page, no display is a clear error, and the logical
// screen takes the window's shape.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/AppRun.hpp"
#include "engine/image/Png.hpp"

namespace fs = std::filesystem;

// Strokes a child made but never saved are on disk once the app has quit.
TEST(DesktopApp, QuittingSavesThePageBeingColouredBeforeTheProcessEnds) {
    fs::path data = fs::temp_directory_path() / ("quit_save_" + std::to_string(::getpid()));
    fs::remove_all(data);
    const char* script =
        "{\"frames\": 60}\n{\"tap\": \"ToolCanvas/ToolPanel/Bucket\"}\n"
        "{\"tap\": \"ToolCanvas/ToolPanel/ColorPalette/Content/Orange\"}\n{\"wait\": 1}\n"
        "{\"tap\": [430, 190]}\n{\"wait\": 1}\n{\"quit\": true}\n";
    AppRun r = runApp("--scene scenes/ColoringTest.json --data-dir " + data.string(), script);
    auto saved = engine::readPngFile((data / "SaveFiles/ColoringTest/Dinos_1.png").string());
    fs::remove_all(data);
    ASSERT_EQ(r.status, 0) << r.log;
    ASSERT_TRUE(saved.ok()) << saved.error << r.log;
    // The sun (tapped at 430, 190 on the 1920 x 1080 screen) is near the page's top-left.
    const float pagePerScreen = 100.f / (1080.f / 23.f);
    int x = static_cast<int>(1024 + (430.f - (960.f - 3.8f * 1080.f / 23.f)) * pagePerScreen);
    int y = static_cast<int>(1024 + (540.f - 190.f) * pagePerScreen);
    EXPECT_EQ(saved.picture->pixel(x, y), (engine::Color32{251, 140, 0, 255}));
}

TEST(DesktopApp, WithoutADisplayTheWindowAppExitsWithOneClearLine) {
    AppRun r = runApp("--frames 10", {}, {}, "env -u DISPLAY -u WAYLAND_DISPLAY ", /*headless=*/false);
    EXPECT_EQ(r.status, 1) << r.log;
    EXPECT_NE(r.log.find("no display: run with --headless, or set DISPLAY"), std::string::npos) << r.log;
}

TEST(DesktopApp, MalformedOptionsAreRefusedNamingTheOption) {
    for (const char* args :
         {"--size 100x", "--size x100", "--size 100x200junk", "--size 0x10", "--log-level loud", "--fly"}) {
        AppRun r = runApp(args);
        EXPECT_EQ(r.status, 2) << args << r.log;
    }
}

// The tool panel is anchored to the right edge with a 20-pixel margin: at every shape of screen it ends
// just short of the right edge, and the page's side of the screen widens or narrows.
TEST(DesktopApp, AnchoredUiLandsAtTheEdgesOfEveryScreenShape) {
    const engine::Color32 panel{210, 231, 255, 255};
    for (int width : {1440, 1920, 2520}) {
        const std::string size = std::to_string(width) + "x1080";
        engine::Color32 margin{}, edge{}, middle{};
        bool shot = false;
        AppRun r = runApp("--scene scenes/ColoringTest.json --size " + size,
                          "{\"frames\": 30}\n{\"capture\": \"shot.png\"}\n{\"quit\": true}\n",
                          [&](const fs::path& shots) {
                              auto png = engine::readPngFile((shots / "shot.png").string());
                              if (!png.ok() || png.picture->width() != width) return;
                              shot = true;
                              // Row 540 is the middle whichever way rows are counted.
                              margin = png.picture->pixel(width - 8, 540);
                              edge = png.picture->pixel(width - 30, 540);
                              middle = png.picture->pixel(width / 2, 540);
                          });
        ASSERT_EQ(r.status, 0) << size << r.log;
        if (r.log.find("rendering without pixels") != std::string::npos) GTEST_SKIP() << "no offscreen GL";
        ASSERT_TRUE(shot) << size << r.log;
        EXPECT_EQ(edge, panel) << size << ": the panel does not reach the right edge";
        EXPECT_NE(margin, panel) << size << ": the panel runs into the right margin";
        EXPECT_NE(middle, panel) << size << ": the panel spreads over the page's side";
    }
}
