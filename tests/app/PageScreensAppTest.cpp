// The page screens played through the headless app: a blank page coloured, photographed into the gallery
// and saved on the way back, then reopened; the gallery never uses the user's own folder; bad hand-over
// and gallery lines fail the script, naming what was wrong.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/image/Png.hpp"

namespace fs = std::filesystem;

namespace {

// Outcome of one app run: status is the exit code, or -1 when the command did not end normally,
// and log holds standard output and standard error merged, so a failed check can print the whole
// run.
struct AppResult {
    int status;
    std::string log;
};

// Runs the app once with every file it touches under dir: script, home, data, captures and log.
// The paths go into the shell line unquoted, so dir must hold no spaces or shell characters.
AppResult runScript(const fs::path& dir, const std::string& script) {
    fs::create_directories(dir);
    // The unnamed stream closes at the end of this statement, so the whole script is on disk
    // before the app starts.
    std::ofstream(dir / "script.jsonl") << script;
    // A home of its own: a headless run must not write into the user's pictures folder.
    const std::string cmd = "HOME=" + (dir / "home").string() + " " + std::string(ENGINE_BIN_DIR) +
                            "/coloring_app --headless --log-level info --data-dir " +
                            (dir / "data").string() + " --content " + ENGINE_TEST_CONTENT_DIR + " --script " +
                            (dir / "script.jsonl").string() + " --capture-dir " + (dir / "shots").string() +
                            " > " + (dir / "log.txt").string() + " 2>&1";
    // Blocks until the command ends, so log.txt is complete when it is read below.
    const int raw = std::system(cmd.c_str());
    std::ifstream in(dir / "log.txt");
    // The exit status means something only after a normal exit; -1 matches neither the 0 nor the 1
    // that the tests expect.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
            std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
}

class PageScreensApp : public ::testing::Test {
  protected:
    // The process id keeps test processes running side by side out of each other's folder. Tests
    // within one process share the path, so it is cleared before and after each.
    fs::path dir = fs::temp_directory_path() / ("page_screens_app_" + std::to_string(::getpid()));
    // A file left by an earlier run could satisfy the existence checks or be loaded as a saved
    // page.
    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

// Page index 3 ties the run together: it names the save 3.png and ends the logged event value.
// Loading scene 9 again after the save makes the app find that file, which the last check reads
// from the log.
TEST_F(PageScreensApp, BlankPageIsColouredPhotographedSavedAndReopened) {
    const AppResult r = runScript(dir, R"({"scene": 1}
{"handOver": {"SelectedPageIndex": "3"}}
{"load": 9}
{"scene": 9}
{"tap": "ToolButtons/Bucket"}
{"tap": [600, 500]}
{"wait": 0.3}
{"tap": "ToolButtons/Camera"}
{"wait": 3}
{"back": true}
{"wait": 3}
{"expect": {"scene": 3}}
{"expect": {"file": "SaveFiles/BlankColoring/3.png"}}
{"load": 9}
{"scene": 9}
{"quit": true}
)");
    ASSERT_EQ(r.status, 0) << r.log;
    auto saved = engine::readPngFile((dir / "data/SaveFiles/BlankColoring/3.png").string());
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.picture->width(), 2048);
    // The pixel read below is at row 461, half of this height, and near the left edge.
    EXPECT_EQ(saved.picture->height(), 922);
    // The first panel was filled with the first colour of the list.
    const engine::Color32 filled = saved.picture->pixel(300, 461);
    EXPECT_EQ(filled.a, 255);
    // Opaque alone would also be true of an untouched white page, so white is ruled out
    // separately.
    EXPECT_NE(filled, (engine::Color32{255, 255, 255, 255}));
    EXPECT_TRUE(fs::exists(dir / "data/Gallery/Coloring_Pages/Screenshot10300.png")) << r.log;
    EXPECT_FALSE(fs::exists(dir / "home/Pictures"));
    EXPECT_NE(r.log.find("EV_EventName::game_data::Parameter::game_name::Value::BlankColoring_3"),
              std::string::npos);
    EXPECT_NE(r.log.find("Save file found"), std::string::npos) << "the reopened page restores its colours";
}

TEST_F(PageScreensApp, NormalPagesOfBothSetsSaveWhereTheListsLook) {
    // The raw string passes both backslashes on, and JSON reads them as one, so the folder name
    // expected holds a single backslash. The second hand-over gives no category or level, and its
    // file lies under another set's folder, so the first save cannot satisfy the second
    // expectation.
    const AppResult r = runScript(dir, R"({"scene": 1}
{"handOver": {"selectedCategory": "Birds", "selectedCategoryLevel": 3, "gamePrefabName": "NormalColoring_Sequence", "GameIndex": 0}}
{"load": 4}
{"scene": 4}
{"wait": 2}
{"tap": "ToolButtons/Bucket"}
{"tap": [960, 540]}
{"tap": "ToolButtons/Back"}
{"wait": 3}
{"expect": {"file": "SaveFiles/ColoringPagesNormal\\Birds/Birds_3.png"}}
{"handOver": {"gamePrefabName": "NCPStarlo_Birds3_Sequence_3", "GameIndex": 0}}
{"load": 4}
{"scene": 4}
{"wait": 2}
{"tap": "ToolButtons/Back"}
{"wait": 3}
{"expect": {"file": "SaveFiles/ColoringPagesNormalStarlo\\Birds/Birds_3.png"}}
{"quit": true}
)");
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_NE(r.log.find("Page save on the way out written"), std::string::npos);
}

// Each script is a single bad line with no quit, so the run has to end through the failure itself.
// Status must be exactly 1, which tells a rejected line from an abnormal end at -1.
TEST_F(PageScreensApp, BadHandOverAndGalleryLinesFailTheScript) {
    struct Case {
        std::string line, message;
    };
    const Case cases[] = {
        {R"({"handOver": {"selectedPage": "3"}})", "unknown handOver key \"selectedPage\""},
        {R"({"handOver": {"selectedCategoryLevel": "3"}})", "wrong kind"},
        {R"({"gallery": {"permission": "maybe"}})", "unknown gallery setting permission"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Numbered subfolders 1, 2 and 3 keep each case's log and data apart.
        const AppResult r = runScript(dir / std::to_string(++n), c.line + "\n");
        EXPECT_EQ(r.status, 1) << c.line;
        EXPECT_NE(r.log.find(c.message), std::string::npos) << r.log;
    }
}

// The log check matters as much as the missing folder: without it, a camera tap that did nothing
// would pass too.
TEST_F(PageScreensApp, DeniedPermissionShowsThePopUpAndSavesNothing) {
    const AppResult r = runScript(dir, R"({"scene": 1}
{"gallery": {"permission": "denied"}}
{"handOver": {"SelectedPageIndex": "1"}}
{"load": 9}
{"scene": 9}
{"tap": "ToolButtons/Camera"}
{"wait": 2}
{"quit": true}
)");
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_NE(r.log.find("Permission to save media is denied"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "data/Gallery/Coloring_Pages"));
}

}  // namespace
