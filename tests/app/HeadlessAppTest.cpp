// Runs the built app headless with input scripts, as automation and people's scripts do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/AppRun.hpp"
#include "engine/image/Png.hpp"

namespace fs = std::filesystem;

TEST(HeadlessApp, RunsTheStartUpSceneForAFixedNumberOfFrames) {
    AppRun r = runApp("--scene 0 --frames 120");
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_NE(r.log.find("Stopped after 120 frames"), std::string::npos) << r.log;
}

TEST(HeadlessApp, ScriptSwitchesSceneByNumberAndExpectsIt) {
    AppRun r = runApp(
        "--scene 0",
        "{\"frames\": 5}\n{\"load\": 2}\n{\"scene\": 2}\n{\"expect\": {\"scene\": 2}}\n{\"quit\": true}\n");
    EXPECT_EQ(r.status, 0) << r.log;
}

TEST(HeadlessApp, ScriptFailuresGiveANonZeroExit) {
    struct Case {
        const char* script;
        const char* message;
    };
    for (Case c : {Case{"{\"expect\": {\"scene\": 3}}\n", "expected scene 3"},
                   Case{"{\"expect\": {\"file\": \"SaveFiles/none.png\"}}\n", "does not exist"},
                   Case{"not json\n", "not a JSON object"}, Case{"{\"fly\": 1}\n", "unknown script line"}}) {
        AppRun r = runApp("--scene 0", c.script);
        EXPECT_EQ(r.status, 1) << c.script << r.log;
        EXPECT_NE(r.log.find(c.message), std::string::npos) << c.script << r.log;
    }
}

TEST(HeadlessApp, BadArgumentsAndMissingScenesAreReported) {
    EXPECT_EQ(runApp("--frames").status, 2);
    AppRun r = runApp("--scene 42 --frames 10");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.log.find("no scene with build index 42"), std::string::npos) << r.log;
}

TEST(HeadlessApp, ASwitchByNumberGoesBehindTheLoadingOverlayAndBack) {
    const char* script =
        "{\"scene\": 0}\n{\"load\": 2}\n{\"frames\": 20}\n{\"capture\": \"covered.png\"}\n"
        "{\"scene\": 2}\n{\"capture\": \"revealed.png\"}\n{\"load\": 0}\n{\"scene\": 0}\n"
        "{\"expect\": {\"scene\": 0}}\n{\"quit\": true}\n";
    engine::Color32 covered{}, revealed{};
    AppRun r = runApp("", script, [&](const fs::path& shots) {
        auto a = engine::readPngFile((shots / "covered.png").string());
        auto b = engine::readPngFile((shots / "revealed.png").string());
        // Off the overlay's centre badge: the curtain, grown two thirds of the way by then.
        if (a.ok()) covered = a.picture->pixel(700, 300);
        if (b.ok()) revealed = b.picture->pixel(960, 540);
    });
    ASSERT_EQ(r.status, 0) << r.log;
    // The overlay's warm yellow covers the screen mid-switch; the camera's pale blue shows after the reveal.
    EXPECT_GT(covered.r, 200);
    EXPECT_LT(covered.b, 170);
    EXPECT_GT(revealed.b, 200);
}

// The start-up scene offline (every outside host is refused here): the probe is refused, the module that
// needs the internet is parked and stays parked, frames keep coming, and a switch by number and back runs
// behind the animated overlay, caught mid-close and mid-reveal.
TEST(HeadlessApp, AnOfflineStartParksTheOnlineModulesAndSwitchesBehindTheAnimatedOverlay) {
    const char* script =
        "{\"frames\": 60}\n{\"load\": 2}\n{\"frames\": 15}\n{\"capture\": \"mid_close.png\"}\n"
        "{\"scene\": 2}\n{\"load\": 0}\n{\"frames\": 75}\n{\"capture\": \"mid_reveal.png\"}\n"
        "{\"scene\": 1}\n{\"wait\": 35}\n{\"expect\": {\"scene\": 1}}\n";
    struct Shot {
        engine::Color32 curtain, corner;
    };
    Shot close{}, reveal{};
    AppRun r = runApp("--frames 100000", script, [&](const fs::path& shots) {
        for (auto [file, shot] : {std::pair{"mid_close.png", &close}, {"mid_reveal.png", &reveal}}) {
            auto p = engine::readPngFile((shots / file).string());
            if (!p.ok()) continue;
            shot->curtain = p.picture->pixel(760, 540);  // 200 px left of the centre, off the badge
            shot->corner = p.picture->pixel(40, 40);
        }
    });
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_NE(r.log.find("was refused: the host is not allowed."), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("No internet connection"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Online services initialised successfully"), std::string::npos) << r.log;
    // The probe chain's second try, 30 s on: the loop kept running.
    EXPECT_NE(r.log.find("was refused: the host is not allowed.", r.log.find("was refused") + 1),
              std::string::npos);
    for (const Shot* s : {&close, &reveal}) {
        EXPECT_GT(s->curtain.r, 200);  // the curtain's warm yellow part-way across
        EXPECT_LT(s->curtain.b, 170);
        EXPECT_GT(s->corner.b, 200);  // the screen's edge still shows the scene
    }
}

TEST(HeadlessApp, BrokenContentIsLoggedByFileAndFieldAndTheAppGoesOn) {
    fs::path dir = fs::temp_directory_path() / ("broken_content_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "broken.png") << "not a picture";
    std::ofstream(dir / "Broken.json") << R"({"format": 1, "objects": [
        {"name": "Mystery", "components": [{"type": "NoSuchComponent"}]},
        {"name": "Odd", "components": [{"type": "Camera", "fields": {"noSuchField": 1}}]},
        {"name": "Missing", "components": [{"type": "SpriteRenderer", "fields": {"sprite": {"asset": "NoSuchSprite"}}}]},
        {"name": "Damaged", "components": [{"type": "SpriteRenderer", "fields": {"sprite": ")" +
                                              (dir / "broken.png").string() + R"("}}]}]})";
    AppRun r = runApp("--scene " + (dir / "Broken.json").string() + " --frames 30");
    fs::remove_all(dir);
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_NE(r.log.find("NoSuchComponent"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("noSuchField"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("NoSuchSprite"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Broken.json"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Stopped after 30 frames"), std::string::npos) << r.log;
}

// The colouring test scene played as a child would: bucket three regions in three colours, a brush stroke
// from inside one region across its outline, a fourth fill undone, then the page saved.
TEST(HeadlessApp, AColouringSessionSavesThePageWithRegionColoursAndLines) {
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) + "/tests/app/data/coloring_session.jsonl");
    std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::path data = fs::temp_directory_path() / ("coloring_session_" + std::to_string(::getpid()));
    fs::remove_all(data);
    AppRun r = runApp("--scene scenes/ColoringTest.json --data-dir " + data.string(), script);
    ASSERT_EQ(r.status, 0) << r.log;
    auto saved = engine::readPngFile((data / "SaveFiles/ColoringTest/Dinos_1.png").string());
    fs::remove_all(data);
    ASSERT_TRUE(saved.ok()) << saved.error;
    const engine::Picture& page = *saved.picture;
    ASSERT_EQ(page.width(), 2048);
    ASSERT_EQ(page.height(), 2048);
    // Script points (top-left origin) to page pixels (bottom-up rows): the page sprite is 100 pixels per
    // unit at x = -3.8 under an orthographic camera of size 11.5 on a 1080-pixel-high screen.
    auto at = [&](float sx, float sy) {
        const float pagePerScreen = 100.f / (1080.f / 23.f);
        int x = static_cast<int>(std::lround(1024 + (sx - (960.f - 3.8f * 1080.f / 23.f)) * pagePerScreen));
        int y = static_cast<int>(std::lround(1024 + (540.f - sy) * pagePerScreen));
        return page.pixel(x, y);
    };
    const engine::Color32 orange{251, 140, 0, 255}, yellow{253, 216, 53, 255}, lime{192, 202, 51, 255},
        white{255, 255, 255, 255};
    EXPECT_EQ(at(430, 190), orange);   // sun
    EXPECT_EQ(at(1120, 760), yellow);  // volcano
    EXPECT_EQ(at(1030, 270), lime);    // head
    EXPECT_EQ(at(1100, 700), lime);    // the stroke inside the volcano
    EXPECT_EQ(at(960, 700), white);    // past the outline the stroke did not go
    EXPECT_EQ(at(420, 690), white);    // the undone fill
    // Saved page format: opaque region pixels, line pixels at alpha 200 or more, transparent elsewhere.
    int transparent = 0, lines = 0, other = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            engine::Color32 c = page.pixel(x, y);
            if (c.a == 0)
                ++transparent;
            else if (c.a < 200)
                ++other;
            else if (c.a < 255 || (c.r <= 99 && c.g <= 99 && c.b <= 99))
                ++lines;
        }
    EXPECT_EQ(other, 0);
    EXPECT_GT(lines, 10000);
    EXPECT_GT(transparent, 0);
}
