// The developer scene's buttons open every other sub-selection list: once on an empty data folder and
// once with saved work, characters and blank pages in it, each list captured.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/AppRun.hpp"
#include "engine/image/Png.hpp"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kPanels = {"Stickers",    "ColoringPages", "ExploreScene", "WiggleLines",
                                          "ScribblePad", "Glow",          "BlankGlow",    "BlankWiggle",
                                          "Mandala",     "ColorAndDash",  "MonsterTruck", "HairDraw"};

std::string throughEveryPanel() {
    std::string s = "{\"scene\": 1}\n";
    for (const std::string& p : kPanels)
        s += "{\"load\": \"scenes/DevSubSelection.json\"}\n{\"wait\": 0.5}\n{\"tap\": \"DevCanvas/Grid/" + p +
             "\"}\n{\"scene\": 3}\n{\"wait\": 2}\n{\"capture\": \"" + p + ".png\"}\n";
    return s + "{\"quit\": true}\n";
}

// Saved pictures in the places the lists read: numbered saved work per category, blank pages and the
// character list's thumbnails. Red, so a capture shows where they were used.
void placeSavedWork(const fs::path& data) {
    engine::Picture red(256, 256, engine::PixelFormat::RGBA8, {230, 40, 40, 255});
    auto put = [&](const fs::path& rel) {
        fs::create_directories((data / rel).parent_path());
        ASSERT_TRUE(engine::writePngFile((data / rel).string(), red)) << rel;
    };
    for (const char* c : {"Glow", "Mandala", "WiggleColoring", "BlankWiggle", "BlankGlow", "Stickers",
                          "ColorAndDash", "MonsterTruck", "HairDraw", "ScribblePad"})
        for (int i = 0; i < 3; ++i) put(fs::path("SaveFiles") / c / (std::to_string(i) + ".png"));
    for (int i = 1; i <= 3; ++i) put(fs::path("SaveFiles/BlankColoring") / (std::to_string(i) + ".png"));
    for (int i = 1; i <= 3; ++i)
        put(fs::path("Thumbnails/Animals") / ("Animals_" + std::to_string(i) + ".png"));
}

int redPixels(const fs::path& png) {
    auto shot = engine::readPngFile(png.string());
    if (!shot.ok()) return -1;
    int red = 0;
    const engine::Picture& p = *shot.picture;
    for (int y = 0; y < p.height(); y += 2)
        for (int x = 0; x < p.width(); x += 2) {
            engine::Color32 c = p.pixel(x, y);
            if (c.r > 200 && c.g < 80 && c.b < 80) ++red;
        }
    return red;
}

// Error lines, leaving out the refused requests of a machine kept off the network.
std::string errorsBesideTheNetwork(const std::string& log) {
    std::string out;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(at, end - at);
        if (line.rfind("[error]", 0) == 0 && line.find("HTTP request") == std::string::npos)
            out += line + "\n";
        at = end + 1;
    }
    return out;
}

struct PanelRun {
    AppRun run;
    std::map<std::string, int> red;  // per list; -1 when its capture is missing
};

PanelRun runThroughPanels(const fs::path& data) {
    PanelRun r;
    r.run = runApp("--data-dir " + data.string(), throughEveryPanel(), [&](const fs::path& shots) {
        for (const std::string& p : kPanels) r.red[p] = redPixels(shots / (p + ".png"));
    });
    return r;
}

}  // namespace

TEST(DevPanelsRoad, EveryListOpensEmptyAndWithSavedWork) {
    const fs::path root = fs::temp_directory_path() / ("dev_panels_" + std::to_string(::getpid()));
    fs::remove_all(root);
    PanelRun empty = runThroughPanels(root / "empty");
    placeSavedWork(root / "saved");
    PanelRun saved = runThroughPanels(root / "saved");
    fs::remove_all(root);

    for (const PanelRun* r : {&empty, &saved}) {
        ASSERT_EQ(r->run.status, 0) << r->run.log;
        EXPECT_EQ(errorsBesideTheNetwork(r->run.log), "") << "lists logged errors";
        for (const std::string& p : kPanels) EXPECT_GE(r->red.at(p), 0) << p << " was not captured";
    }
    if (empty.run.log.find("rendering without pixels") != std::string::npos)
        GTEST_SKIP() << "no offscreen GL";
    // The back button's orange reads as a little red on every list; saved work shows as far more. The
    // explore worlds, the scribble pad and the two vehicle lists show packaged pictures only.
    constexpr int kButtonsOwn = 200, kSavedWork = 1000;
    const std::vector<std::string> showSavedWork = {"Stickers",  "ColoringPages", "WiggleLines", "Glow",
                                                    "BlankGlow", "BlankWiggle",   "Mandala",     "HairDraw"};
    for (const std::string& p : kPanels)
        EXPECT_LE(empty.red.at(p), kButtonsOwn) << p << " shows saved work it has not got";
    for (const std::string& p : showSavedWork)
        EXPECT_GT(saved.red.at(p), kSavedWork) << p << " does not show the saved work placed for it";
}

TEST(DevPanelsRoad, TheDeveloperScreensOpenFromTheHomeScreen) {
    const std::vector<std::string> screens = {"UiKitTests",          "Model3DTest",  "Paint3DTest",
                                              "CrossPromoDeveloper", "AdsDeveloper", "DialogsTest"};
    std::string s =
        "{\"scene\": 1}\n{\"tap\": \"HomeCanvas/DeveloperButton\"}\n{\"wait\": 1.5}\n"
        "{\"capture\": \"dev.png\"}\n{\"load\": 1}\n{\"scene\": 1}\n";
    for (const std::string& n : screens)
        s += "{\"tap\": \"HomeCanvas/DeveloperButton\"}\n{\"wait\": 1.5}\n{\"tap\": \"DevCanvas/Grid/" + n +
             "\"}\n{\"wait\": 2}\n{\"capture\": \"" + n + ".png\"}\n{\"load\": 1}\n{\"scene\": 1}\n";
    s += "{\"quit\": true}\n";
    // Share of sampled pixels where a screen's capture differs from the developer scene's.
    std::map<std::string, double> changed;
    AppRun r = runApp("", s, [&](const fs::path& shots) {
        auto dev = engine::readPngFile((shots / "dev.png").string());
        if (!dev.ok()) return;
        for (const std::string& n : screens) {
            auto shot = engine::readPngFile((shots / (n + ".png")).string());
            if (!shot.ok()) continue;
            int differ = 0, all = 0;
            for (int y = 0; y < shot.picture->height(); y += 8)
                for (int x = 0; x < shot.picture->width(); x += 8, ++all)
                    differ += shot.picture->pixel(x, y) != dev.picture->pixel(x, y);
            changed[n] = static_cast<double>(differ) / all;
        }
    });
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(errorsBesideTheNetwork(r.log), "") << "developer screens logged errors";
    if (r.log.find("rendering without pixels") != std::string::npos) GTEST_SKIP() << "no offscreen GL";
    for (const std::string& n : screens) {
        ASSERT_TRUE(changed.count(n)) << n << " was not captured";
        EXPECT_GT(changed[n], 0.1) << n << " did not open from the developer scene";
    }
}
