// A headless run over a pack whose fields point outside it (".." and absolute paths in the
// catalogue, the build list and a scene's templates, sprites, sounds and controllers, and a
// symbolic link in the data folder) opens, creates, renames and removes nothing outside the content
// and data folders. The run is traced with strace; without strace the test is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AppRun.hpp"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file below a folder with its contents, to see that nothing changed there.
std::string snapshot(const fs::path& dir) {
    std::ostringstream out;
    for (auto& e : fs::recursive_directory_iterator(dir))
        out << e.path().string() << (e.is_regular_file() ? "=" + readAll(e.path()) : std::string()) << "\n";
    return out.str();
}

TEST(Confinement, NothingOutsideTheContentAndDataFoldersIsTouched) {
    if (std::system("command -v strace > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    const fs::path root = fs::temp_directory_path() / ("confinement_" + std::to_string(::getpid()));
    const fs::path pack = root / "pack", data = root / "data", bait = root / "bait";
    fs::remove_all(root);
    fs::create_directories(pack);
    fs::create_directories(data);
    fs::create_directories(bait / "saves");
    // Files outside that the damaged fields name, each readable as what it is asked to be.
    std::ofstream(bait / "evil.json") << R"({"objects": [{"name": "Evil"}]})";
    std::ofstream(bait / "t.json") << R"({"objects": [{"name": "FromOutside"}]})";
    std::ofstream(bait / "c.json") << R"({"states": [{"name": "A"}]})";
    std::ofstream(bait / "x.png") << "not a picture";
    std::ofstream(bait / "a.wav") << "not a sound";
    std::ofstream(bait / "prefs.json") << R"({"a": {"type": "int", "value": 1}})";
    fs::create_symlink(bait / "saves", data / "SaveFiles");
    fs::create_symlink(bait / "prefs.json", data / "preferences.json");
    const std::string b = fs::weakly_canonical(bait).string();

    for (auto& e : fs::directory_iterator(ENGINE_TEST_CONTENT_DIR)) {
        const std::string name = e.path().filename().string();
        if (name != "catalog.json" && name != "project.json") fs::create_symlink(e.path(), pack / name);
    }
    nlohmann::json catalog =
        nlohmann::json::parse(readAll(fs::path(ENGINE_TEST_CONTENT_DIR) / "catalog.json"));
    catalog["locations"].push_back({{"id", "../bait/x.png"}, {"address", "BaitA"}, {"type", "sprite"}});
    catalog["locations"].push_back({{"id", b + "/x.png"}, {"address", "BaitB"}, {"type", "sprite"}});
    std::ofstream(pack / "catalog.json") << catalog.dump();
    nlohmann::json project =
        nlohmann::json::parse(readAll(fs::path(ENGINE_TEST_CONTENT_DIR) / "project.json"));
    project["buildList"].push_back("../bait/evil.json");
    project["buildList"].push_back(b + "/evil.json");
    std::ofstream(pack / "project.json") << project.dump();
    std::ofstream(pack / "Damaged.json")
        << nlohmann::json{{"objects",
                           {{{"name", "T1"}, {"template", "../bait/t.json"}},
                            {{"name", "T2"}, {"template", b + "/t.json"}},
                            {{"name", "S"},
                             {"components",
                              {{{"type", "SpriteRenderer"}, {"fields", {{"sprite", b + "/x"}}}},
                               {{"type", "AudioSource"}, {"fields", {{"clip", b + "/a.wav"}}}},
                               {{"type", "Animator"}, {"fields", {{"controller", "../bait/c.json"}}}}}}},
                            {{"name", "S2"},
                             {"components",
                              {{{"type", "SpriteRenderer"}, {"fields", {{"sprite", "../bait/x"}}}},
                               {{"type", "AudioSource"}, {"fields", {{"clip", "../bait/a.wav"}}}},
                               {{"type", "Animator"}, {"fields", {{"controller", b + "/c.json"}}}}}}}}}}
               .dump();
    const std::string before = snapshot(bait);

    const fs::path trace = root / "trace.txt";
    // LeakSanitizer cannot run under ptrace: a sanitizer build's app is traced without leak detection.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions =
        "ASAN_OPTIONS='" + (asan && *asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0' ";
    const std::string cmd =
        asanOptions + "strace -f -qq -o " + trace.string() +
        " -e trace=open,openat,creat,rename,renameat,renameat2,link,linkat,symlink,symlinkat,unlink,"
        "unlinkat,mkdir,mkdirat,truncate " +
        std::string(ENGINE_BIN_DIR) + "/coloring_app --headless --log-level info --data-dir " +
        data.string() + " --content " + pack.string() + " --scene " + (pack / "Damaged.json").string() +
        " --frames 30 > " + (root / "log.txt").string() + " 2>&1";
    const int raw = std::system(cmd.c_str());
    const std::string log = readAll(root / "log.txt");
    ASSERT_TRUE(WIFEXITED(raw)) << log;
    EXPECT_EQ(WEXITSTATUS(raw), 0) << log;
    EXPECT_NE(log.find("Stopped after 30 frames"), std::string::npos) << log;
    for (const std::string& refused : std::vector<std::string>{
             "'../bait/t.json' refused", "'../bait/x.png' refused", "'../bait/evil.json' refused",
             "'" + b + "/a.wav' refused", "'../bait/c.json' refused", "'" + b + "/x' refused"})
        EXPECT_NE(log.find(refused), std::string::npos) << refused << "\n" << log;

    // Any path argument naming the folder outside, as spelled or where it really leads.
    std::set<std::string> touched;
    std::istringstream lines(readAll(trace));
    const std::regex quoted("\"([^\"]*)\"");
    for (std::string line; std::getline(lines, line);)
        for (std::sregex_iterator m(line.begin(), line.end(), quoted), end; m != end; ++m) {
            const std::string p = (*m)[1];
            std::error_code ec;
            // A path of the run's own folders counts by where it really leads (links followed).
            const std::string real = fs::weakly_canonical(p, ec).string();
            if (p.find("bait") != std::string::npos || real.find(b) == 0) touched.insert(line);
        }
    std::string all;
    for (auto& t : touched) all += t + "\n";
    EXPECT_TRUE(touched.empty()) << all;
    EXPECT_EQ(snapshot(bait), before) << "nothing outside was changed";
    EXPECT_NE(readAll(trace).find(pack.string()), std::string::npos) << "the trace saw the run's own files";
    fs::remove_all(root);
}

}  // namespace
