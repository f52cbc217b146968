// Headless colouring runs: two runs of one script give the same frames, logs and files, and the
// nested-rings page takes a colour per ring.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/image/Png.hpp"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ScriptRun {
    int status = -1;
    std::string log;
    fs::path dir;
};

// Runs a script of tests/app/data on a scene; the run's folder stays until the test removes it.
ScriptRun runScript(const std::string& scene, const std::string& script, const std::string& tag) {
    ScriptRun r;
    r.dir = fs::temp_directory_path() / ("coloring_run_" + std::to_string(::getpid()) + "_" + tag);
    fs::remove_all(r.dir);
    fs::create_directories(r.dir);
    const std::string cmd = std::string(ENGINE_BIN_DIR) + "/coloring_app --headless --content " +
                            ENGINE_TEST_CONTENT_DIR + " --scene " + scene + " --data-dir " +
                            (r.dir / "data").string() + " --script " + std::string(ENGINE_SOURCE_DIR) +
                            "/tests/app/data/" + script + " --capture-dir " + (r.dir / "shots").string() +
                            " > " + (r.dir / "log.txt").string() + " 2>&1";
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.log = readAll(r.dir / "log.txt");
    // The run's own folder is the only thing allowed to differ.
    for (size_t at; (at = r.log.find(r.dir.string())) != std::string::npos;)
        r.log.replace(at, r.dir.string().size(), "<run>");
    return r;
}

}  // namespace

TEST(ColoringRuns, TwoHeadlessRunsGiveTheSameFramesLogsAndFiles) {
    ScriptRun a = runScript("scenes/ColoringTest.json", "coloring_session.jsonl", "a");
    ScriptRun b = runScript("scenes/ColoringTest.json", "coloring_session.jsonl", "b");
    ASSERT_EQ(a.status, 0) << a.log;
    ASSERT_EQ(b.status, 0) << b.log;
    EXPECT_EQ(a.log, b.log);
    const std::string shotA = readAll(a.dir / "shots/coloured.png"),
                      shotB = readAll(b.dir / "shots/coloured.png");
    EXPECT_FALSE(shotA.empty());
    EXPECT_EQ(shotA, shotB);
    const std::string saveA = readAll(a.dir / "data/SaveFiles/ColoringTest/Dinos_1.png");
    EXPECT_FALSE(saveA.empty());
    EXPECT_EQ(saveA, readAll(b.dir / "data/SaveFiles/ColoringTest/Dinos_1.png"));
    fs::remove_all(a.dir);
    fs::remove_all(b.dir);
}

TEST(ColoringRuns, TheNestedRingsPageTakesAColourPerRingAndKeepsItsLines) {
    ScriptRun r = runScript("scenes/ColoringRingsTest.json", "rings_session.jsonl", "rings");
    ASSERT_EQ(r.status, 0) << r.log;
    auto saved = engine::readPngFile((r.dir / "data/SaveFiles/ColoringTest/Rings_1.png").string());
    fs::remove_all(r.dir);
    ASSERT_TRUE(saved.ok()) << saved.error;
    const engine::Picture& page = *saved.picture;
    ASSERT_EQ(page.width(), 2048);
    // 13 circles of radius k x 1000 / 13 about the centre; the script buckets each ring on the left of
    // the centre, then the corners.
    std::set<uint32_t> colours;
    auto key = [](engine::Color32 c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; };
    for (int k = 0; k < 13; ++k) {
        SCOPED_TRACE(k);
        const int x = static_cast<int>(std::lround(1023.5 - (k + 0.5) * 1000.0 / 13));
        const engine::Color32 c = page.pixel(x, 1024);
        EXPECT_EQ(c.a, 255);
        EXPECT_NE(c, (engine::Color32{255, 255, 255, 255}));
        colours.insert(key(c));
        // Ring k's own pixels on the right of the centre share its colour; the outline stays a line.
        const int right = static_cast<int>(std::lround(1023.5 + (k + 0.5) * 1000.0 / 13));
        EXPECT_EQ(page.pixel(right, 1024), c);
        const engine::Color32 line =
            page.pixel(static_cast<int>(std::lround(1023.5 - (k + 1) * 1000.0 / 13)), 1024);
        EXPECT_GE(line.a, 200);
        EXPECT_LE(line.r, 99);
    }
    const engine::Color32 corner = page.pixel(10, 10);
    EXPECT_EQ(corner.a, 255);
    colours.insert(key(corner));
    EXPECT_EQ(colours.size(), 14u);
}

// The tool bar slides its panel back to x = 0 after a stroke, so the scene places it there (its margin
// from the screen edge is in its pivot): it must not jump on the first stroke.
TEST(ColoringRuns, TheToolPanelStartsWhereTheToolBarReturnsIt) {
    for (const char* scene : {"ColoringTest.json", "ColoringRingsTest.json"}) {
        SCOPED_TRACE(scene);
        const auto j = nlohmann::json::parse(readAll(fs::path(ENGINE_SOURCE_DIR) / "content/scenes" / scene));
        std::function<const nlohmann::json*(const nlohmann::json&)> find =
            [&](const nlohmann::json& o) -> const nlohmann::json* {
            if (o.is_object() && o.value("name", "") == "ToolPanel") return &o;
            if (o.is_object() || o.is_array())
                for (const auto& v : o)
                    if (const nlohmann::json* f = find(v)) return f;
            return nullptr;
        };
        const nlohmann::json* panel = find(j);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->at("rectTransform").at("anchoredPosition")[0].get<double>(), 0.0);
    }
}
