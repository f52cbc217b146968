// Damaged scripts and scene files given to the app: no crash or hang, a log line naming the file and
// field, exit status 1 when the first scene cannot be built or a script line is bad.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "AppRun.hpp"

namespace fs = std::filesystem;

namespace {

// A bad line has to end the run itself with status 1, before the quit on the line after it. The
// log must place the error by script line number and by field name.
TEST(BadInput, ABadScriptLineFailsTheScriptNamingTheLineAndField) {
    struct Case {
        const char* line;
        // The name is searched for with its quotes, so the bare word elsewhere in the log doesn't
        // count. For a nested value it is the inner key: "scene", not "expect".
        const char* field;
    };
    const Case cases[] = {
        {R"({"drag": [[0,0],[1,1]], "seconds": "x"})", "\"seconds\""},
        {R"({"frames": 1e300})", "\"frames\""},
        {R"({"scene": 1e300})", "\"scene\""},
        {R"({"wait": -1})", "\"wait\""},
        {R"({"screen": [1e300, 5]})", "\"screen\""},
        {R"({"tap": [0, "x"]})", "\"tap\""},
        {R"({"load": 1e300})", "\"load\""},
        {R"({"expect": {"scene": "x"}})", "\"scene\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        AppRun r = runApp("--frames 600", std::string("{\"frames\": 1}\n") + c.line + "\n{\"quit\": true}\n");
        EXPECT_EQ(r.status, 1) << r.log;
        EXPECT_NE(r.log.find("script.jsonl:2:"), std::string::npos) << r.log;
        EXPECT_NE(r.log.find(c.field), std::string::npos) << r.log;
    }
}

TEST(BadInput, AFirstSceneThatCannotBeBuiltExitsWithStatusOne) {
    fs::path dir = fs::temp_directory_path() / ("bad_first_scene_" + std::to_string(::getpid()));
    // Creates the parent folder too, so the scene files below can be written. Despite its
    // extension this is a directory, used by the last run.
    fs::create_directories(dir / "folder.png");
    const std::pair<const char*, std::string> cases[] = {
        {"name", R"({"objects": [{"name": 5}]})"},
        {"survive", R"({"objects": [{"name": "A", "survive": "always"}]})"},
        {"format", R"({"format": [1], "objects": []})"},
    };
    for (const auto& [field, text] : cases) {
        SCOPED_TRACE(field);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the app starts. Each case overwrites the previous one.
        std::ofstream(dir / "Bad.json") << text;
        AppRun r = runApp("--scene " + (dir / "Bad.json").string() + " --frames 30");
        EXPECT_EQ(r.status, 1) << r.log;
        EXPECT_NE(r.log.find("Bad.json"), std::string::npos) << r.log;
        // The slash asks for the field as part of a JSON path, such as /objects/0/name, not just
        // the word somewhere in the log.
        EXPECT_NE(r.log.find(std::string("/") + field), std::string::npos) << r.log;
        EXPECT_NE(r.log.find("The first scene could not be loaded"), std::string::npos) << r.log;
    }
    // A sprite path that is a folder is a missing sprite, not a failed scene.
    std::ofstream(dir / "Folder.json")
        << R"({"objects": [{"name": "S", "components": [{"type": "SpriteRenderer",
        "fields": {"sprite": ")" +
               (dir / "folder.png").string() + R"("}}]}]})";
    AppRun r = runApp("--scene " + (dir / "Folder.json").string() + " --frames 30");
    // The checks below need only the status and log held in r, so the folder can go first.
    fs::remove_all(dir);
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_NE(r.log.find("Folder.json"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Stopped after 30 frames"), std::string::npos) << r.log;
}

}  // namespace

namespace {

// A copy of the content pack in a temporary folder: every entry links to the real one, except the
// files that are given, which are written as damaged copies.
struct DamagedPack {
    // The name depends only on the process id, so two packs alive at once in one process would
    // share the folder.
    fs::path root = fs::temp_directory_path() / ("damaged_pack_" + std::to_string(::getpid()));
    // Maps a top-level file name to the edit made on its parsed JSON. A name that matches no entry
    // of the content folder has no effect.
    explicit DamagedPack(const std::map<std::string, std::function<void(nlohmann::json&)>>& damage) {
        fs::remove_all(root);
        fs::create_directories(root);
        for (auto& e : fs::directory_iterator(ENGINE_TEST_CONTENT_DIR)) {
            std::string name = e.path().filename().string();
            if (damage.count(name)) {
                // The real file is only read; the edit changes the parsed copy, which is written
                // under the same name.
                std::ifstream in(e.path());
                nlohmann::json j = nlohmann::json::parse(in);
                damage.at(name)(j);
                std::ofstream(root / name) << j.dump();
            } else {
                // The link stores the path as given, so the content directory must be absolute to
                // resolve from here.
                fs::create_symlink(e.path(), root / name);
            }
        }
    }
    // Removes the links themselves, not the content they point to.
    ~DamagedPack() { fs::remove_all(root); }
};

TEST(BadInput, ADamagedPackIsLoggedByFileAndFieldAndTheAppGoesOn) {
    DamagedPack pack({{"catalog.json", [](nlohmann::json& j) { j["locations"][0]["address"] = 5; }},
                      {"project.json", [](nlohmann::json& j) {
                           j["fixedDeltaTime"] = 0;
                           j["tags"] = "Player";
                       }}});
    // runApp already passes a --content of its own ahead of these arguments, so the test depends
    // on the later one winning.
    AppRun r = runApp("--content " + pack.root.string() + " --frames 30");
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_NE(r.log.find("catalog.json: /locations/0/address: expected a string"), std::string::npos)
        << r.log;
    EXPECT_NE(r.log.find("/fixedDeltaTime"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("/tags: expected an array"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("Stopped after 30 frames"), std::string::npos) << r.log;
}

TEST(BadInput, AFirstSceneOutsideTheContentFolderIsRefusedWithStatusOne) {
    DamagedPack pack({{"project.json", [](nlohmann::json& j) { j["buildList"][0] = "../evil.json"; }}});
    // A well-formed scene really exists at that path, so the failure comes from its location and
    // not from a missing or damaged file.
    std::ofstream(pack.root.parent_path() / "evil.json") << R"({"objects": [{"name": "Evil"}]})";
    AppRun r = runApp("--content " + pack.root.string() + " --frames 30");
    // This file lies beside the pack's folder, where the destructor doesn't reach.
    fs::remove(pack.root.parent_path() / "evil.json");
    EXPECT_EQ(r.status, 1) << r.log;
    EXPECT_NE(r.log.find("../evil.json' refused"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("The first scene could not be loaded"), std::string::npos) << r.log;
}

}  // namespace
