// The road a child takes from the first command: splash, home, the selection row, the page list, a page
// coloured and left with the back key, and the list again with the saved page as the button's picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/AppRun.hpp"
#include "engine/image/Png.hpp"

namespace fs = std::filesystem;

TEST(MainRoad, APageColouredFromTheListIsSavedAndShownAsItsThumbnail) {
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) + "/tests/app/data/main_road.jsonl");
    std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::path data = fs::temp_directory_path() / ("main_road_" + std::to_string(::getpid()));
    fs::remove_all(data);
    int red = -1;
    AppRun r = runApp("--data-dir " + data.string(), script, [&](const fs::path& shots) {
        auto list = engine::readPngFile((shots / "07-list-again.png").string());
        if (!list.ok()) return;
        // Button 2 of the list: the saved page's red fill shows in its picture.
        red = 0;
        const engine::Picture& p = *list.picture;
        for (int y = p.height() - 800; y < p.height() - 400; ++y)
            for (int x = 700; x < 1180; ++x) {
                engine::Color32 c = p.pixel(x, y);
                if (c.r > 200 && c.g < 90 && c.b < 90) ++red;
            }
    });
    const bool saved = fs::exists(data / "SaveFiles/ColoringPagesNormal\\Dinos/Dinos_2.png");
    fs::remove_all(data);
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_TRUE(saved);
    if (r.log.find("rendering without pixels") != std::string::npos) GTEST_SKIP() << "no offscreen GL";
    EXPECT_GT(red, 2000) << "the list does not show the coloured page on button 2";
}
