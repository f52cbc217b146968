// Runs the built app headless with input scripts, as automation and people's scripts do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/image/Png.hpp"

namespace fs = std::filesystem;

namespace {
struct AppRun {
    int status;
    std::string log;
};

// Runs the app; inspect sees the capture folder before it is removed.
AppRun runApp(const std::string& args, const std::string& script = {},
              const std::function<void(const fs::path& captures)>& inspect = {}) {
    static int n = 0;
    fs::path dir = fs::temp_directory_path() / ("app_e2e_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    fs::create_directories(dir);
    std::string cmd = std::string(ENGINE_BIN_DIR) + "/coloring_app --headless --data-dir " + (dir / "data").string() +
                      " --content " + ENGINE_TEST_CONTENT_DIR + " " + args;
    if (!script.empty()) {
        std::ofstream(dir / "script.jsonl") << script;
        cmd += " --script " + (dir / "script.jsonl").string() + " --capture-dir " + (dir / "shots").string();
    }
    cmd += " > " + (dir / "log.txt").string() + " 2>&1";
    int raw = std::system(cmd.c_str());
    std::ifstream in(dir / "log.txt");
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (inspect) inspect(dir / "shots");
    fs::remove_all(dir);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, log};
}
}  // namespace

TEST(HeadlessApp, RunsTheStartUpSceneForAFixedNumberOfFrames) {
    AppRun r = runApp("--scene 0 --frames 120");
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_NE(r.log.find("Stopped after 120 frames"), std::string::npos) << r.log;
}

TEST(HeadlessApp, ScriptSwitchesSceneByNumberAndExpectsIt) {
    AppRun r = runApp("--scene 0", "{\"frames\": 5}\n{\"load\": 2}\n{\"scene\": 2}\n{\"expect\": {\"scene\": 2}}\n{\"quit\": true}\n");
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
        if (a.ok()) covered = a.picture->pixel(960, 540);
        if (b.ok()) revealed = b.picture->pixel(960, 540);
    });
    ASSERT_EQ(r.status, 0) << r.log;
    // The overlay's warm yellow covers the screen mid-switch; the camera's pale blue shows after the reveal.
    EXPECT_GT(covered.r, 200);
    EXPECT_LT(covered.b, 120);
    EXPECT_GT(revealed.b, 200);
}
