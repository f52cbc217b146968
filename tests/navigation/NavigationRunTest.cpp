// The app played from its first command, headless, as a child would: splash, intro and skip, home,
// settings, play, the row, a category, an activity, and the way back out.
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
    std::string events;  // the analytics event log, when the analytics service wrote one
};

AppRun runApp(const std::string& lang, const std::string& script,
              const std::function<void(const fs::path& captures)>& inspect = {}) {
    static int n = 0;
    fs::path dir =
        fs::temp_directory_path() / ("nav_run_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    fs::create_directories(dir);
    std::ofstream(dir / "script.jsonl") << script;
    const std::string cmd = "LANG=" + lang + " LC_ALL= " + std::string(ENGINE_BIN_DIR) +
                            "/coloring_app --headless --data-dir " + (dir / "data").string() + " --content " +
                            ENGINE_TEST_CONTENT_DIR + " --script " + (dir / "script.jsonl").string() +
                            " --capture-dir " + (dir / "shots").string() + " > " +
                            (dir / "log.txt").string() + " 2>&1";
    const int raw = std::system(cmd.c_str());
    std::ifstream in(dir / "log.txt");
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ifstream ev(dir / "data/analytics/events.jsonl");
    std::string events((std::istreambuf_iterator<char>(ev)), std::istreambuf_iterator<char>());
    if (inspect) inspect(dir / "shots");
    fs::remove_all(dir);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, log, events};
}

// The colour at a screen point (top-left origin) of a capture.
engine::Color32 at(const fs::path& png, int x, int y) {
    auto r = engine::readPngFile(png.string());
    if (!r.ok()) return {0, 0, 0, 0};
    return r.picture->pixel(x, r.picture->height() - 1 - y);
}

bool whiteish(engine::Color32 c) { return c.r > 230 && c.g > 230 && c.b > 230; }

// In the game scene back is pressed twice: an activity that is not in the pack shows the error pop-up,
// which the first press closes; when the activity loads, the second press falls while the switch
// has blocked touch and the back key, and is ignored.
const char* kWholeRoad = R"({"frames": 30}
{"capture": "splash.png"}
{"wait": 5}
{"capture": "intro3.png"}
{"wait": 2}
{"capture": "intro5.png"}
{"tap": "SplashCanvas/IntroVideoPanel/SkipButton"}
{"scene": 1}
{"wait": 1.5}
{"tap": "HomeCanvas/SettingsButton"}
{"wait": 1}
{"capture": "gate.png"}
{"back": true}
{"wait": 1}
{"tap": "HomeCanvas/PlayButton"}
{"scene": 2}
{"wait": 7.5}
{"tap": "SelectionCanvas/Row/Viewport/Content/MiniGames"}
{"scene": 3}
{"wait": 2}
{"tap": "Canvas_MiniGames(Clone)/Row/Sequence_FirstSteps~0"}
{"scene": 4}
{"wait": 3}
{"back": true}
{"wait": 0.3}
{"back": true}
{"scene": 3}
{"wait": 2.5}
{"capture": "list_again.png"}
{"back": true}
{"scene": 2}
{"wait": 2.5}
{"back": true}
{"scene": 1}
{"wait": 2.5}
{"expect": {"scene": 1}}
{"quit": true}
)";
}  // namespace

TEST(NavigationRun, FromTheFirstCommandThroughEveryScreenAndBack) {
    bool looked = false;
    AppRun r = runApp("en_US.UTF-8", kWholeRoad, [&](const fs::path& shots) {
        ASSERT_TRUE(fs::exists(shots / "splash.png"));
        // The skip button (bottom right) is hidden at 3 s into the intro and shown at 5 s.
        EXPECT_FALSE(whiteish(at(shots / "intro3.png", 1700, 985)));
        EXPECT_TRUE(whiteish(at(shots / "intro5.png", 1700, 985)));
        // The list is revealed again after the activity's back (no overlay colour in the middle).
        const engine::Color32 mid = at(shots / "list_again.png", 960, 700);
        EXPECT_FALSE(mid.r > 240 && mid.g > 180 && mid.g < 220 && mid.b < 100);
        looked = true;
    });
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_TRUE(looked);
    // Screen events in order: in the analytics event log, or, without an analytics service, in the
    // lines that say they were not sent.
    const bool logged = !r.events.empty();
    const std::string& text = logged ? r.events : r.log;
    const char* order[] = {
        "setting_button_clicked", "play_button_clicked", "category_selected", "sub_category_selected",
        "category_data",          "back_button",         "back_button"};
    size_t from = 0;
    for (const char* e : order) {
        const size_t p = text.find(logged ? std::string("\"") + e + "\"" : std::string("event ") + e, from);
        ASSERT_NE(p, std::string::npos) << e << "\n" << text;
        from = p + 1;
    }
}

TEST(NavigationRun, AnotherLanguageHasNoIntro) {
    AppRun r = runApp("fr_FR.UTF-8", "{\"wait\": 4}\n{\"expect\": {\"scene\": 1}}\n{\"quit\": true}\n");
    EXPECT_EQ(r.status, 0) << r.log;
}

TEST(NavigationRun, ADirectActivityAndBackLeavesTheSelectionUsable) {
    AppRun r = runApp("fr_FR.UTF-8", R"({"scene": 1}
{"wait": 1.5}
{"tap": "HomeCanvas/PlayButton"}
{"scene": 2}
{"wait": 2}
{"tap": "SelectionCanvas/Row/Viewport/Content/FirstSteps"}
{"scene": 4}
{"wait": 3}
{"back": true}
{"wait": 0.3}
{"back": true}
{"scene": 2}
{"wait": 3}
{"tap": "SelectionCanvas/Row/Viewport/Content/MiniGames"}
{"scene": 3}
{"expect": {"scene": 3}}
{"quit": true}
)");
    EXPECT_EQ(r.status, 0) << r.log;
}
