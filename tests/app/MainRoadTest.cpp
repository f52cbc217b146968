// The road a child takes from the first command: splash, home, the selection row, the page list, a page
// coloured and left with the back key, and the list again with the saved page as the button's picture;
// then the second page set the same way, and a second run on the same data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "app/AppRun.hpp"
#include "engine/image/Png.hpp"

namespace fs = std::filesystem;

namespace {

std::string script(const std::string& name) {
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) + "/tests/app/data/" + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Box {
    int x0, y0, x1, y1;  // screen pixels, origin top-left
};

// Pixels of the fills' red inside box of a capture; -1 when the capture is missing.
int redIn(const fs::path& png, Box b) {
    auto shot = engine::readPngFile(png.string());
    if (!shot.ok()) return -1;
    const engine::Picture& p = *shot.picture;
    int red = 0;
    // Pictures are stored bottom row first.
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            engine::Color32 c = p.pixel(x, p.height() - 1 - y);
            if (c.r > 200 && c.g < 90 && c.b < 90) ++red;
        }
    return red;
}

// Runs a script on a data folder, then another on the same folder, measuring the fills' red in captures.
struct TwoRuns {
    AppRun first, again;
    std::map<std::string, int> red;
};

TwoRuns runTwice(const fs::path& data, const std::string& firstScript,
                 std::initializer_list<std::pair<const char*, Box>> firstShots,
                 const std::string& againScript,
                 std::initializer_list<std::pair<const char*, Box>> againShots) {
    TwoRuns r;
    auto measure = [&r](std::initializer_list<std::pair<const char*, Box>> shots) {
        return [&r, shots](const fs::path& dir) {
            for (const auto& [name, box] : shots) r.red[name] = redIn(dir / name, box);
        };
    };
    r.first = runApp("--data-dir " + data.string(), script(firstScript), measure(firstShots));
    if (r.first.status == 0)
        r.again = runApp("--data-dir " + data.string(), script(againScript), measure(againShots));
    return r;
}

bool noPixels(const AppRun& r) { return r.log.find("rendering without pixels") != std::string::npos; }

const Box kListButton2{700, 400, 1180, 800};
const Box kDragonflyButton{850, 400, 1350, 900};

}  // namespace

TEST(MainRoad, APageColouredFromTheListIsSavedAndShownAsItsThumbnailThenAndInTheNextRun) {
    const fs::path data = fs::temp_directory_path() / ("main_road_" + std::to_string(::getpid()));
    fs::remove_all(data);
    TwoRuns r = runTwice(data, "main_road.jsonl", {{"07-list-again.png", kListButton2}},
                         "main_road_again.jsonl", {{"02-dinos-at-once.png", kListButton2}});
    const bool saved = fs::exists(data / "SaveFiles/ColoringPagesNormal\\Dinos/Dinos_2.png");
    fs::remove_all(data);
    ASSERT_EQ(r.first.status, 0) << r.first.log;
    ASSERT_EQ(r.again.status, 0) << r.again.log;
    EXPECT_TRUE(saved);
    if (noPixels(r.first)) GTEST_SKIP() << "no offscreen GL";
    EXPECT_GT(r.red["07-list-again.png"], 2000) << "the list does not show the coloured page on button 2";
    EXPECT_GT(r.red["02-dinos-at-once.png"], 2000) << "the next run's list does not show the saved page";
}

TEST(MainRoad, TheSecondSetsPagesTakeFillsAndItsListIsBackWhereItWasLeftInTheNextRun) {
    const fs::path data = fs::temp_directory_path() / ("second_set_road_" + std::to_string(::getpid()));
    fs::remove_all(data);
    TwoRuns r = runTwice(
        data, "second_set_road.jsonl",
        {{"12-insects-coloured.png", {600, 100, 1500, 1000}}, {"13-insects-again.png", kDragonflyButton}},
        "second_set_again.jsonl", {{"04-insects-where-left.png", kDragonflyButton}});
    const bool saved = fs::exists(data / "SaveFiles/ColoringPagesNormalStarlo\\Insects/Insects_5.png");
    fs::remove_all(data);
    ASSERT_EQ(r.first.status, 0) << r.first.log;
    ASSERT_EQ(r.again.status, 0) << r.again.log;
    EXPECT_TRUE(saved);
    if (noPixels(r.first)) GTEST_SKIP() << "no offscreen GL";
    EXPECT_GT(r.red["12-insects-coloured.png"], 2000) << "the page shows no fill";
    EXPECT_GT(r.red["13-insects-again.png"], 1000) << "the list does not show the coloured page";
    EXPECT_GT(r.red["04-insects-where-left.png"], 1000)
        << "the next run's list is not back where it was left, or lost the page";
}
