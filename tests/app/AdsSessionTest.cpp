// A scripted headless session through consent, a banner, an interstitial and a pause, read back from
// the captures and the analytics event log, then a second run on the same data folder.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/image/Png.hpp"

namespace fs = std::filesystem;

namespace {
// The surroundings of one test: a scratch folder, a services file and a small local web server for
// the connectivity probe, so the probe needs no outside network. All of it lasts as long as the
// object, which lets two runs share one data folder.
struct Session {
    fs::path dir;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    Session() {
        // The process id keeps test processes running side by side out of each other's folder.
        dir = fs::temp_directory_path() / ("ads_session_" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left, since old data would make
        // the first run look like a later one.
        fs::remove_all(dir);
        fs::create_directories(dir / "shots");
        server.Get("/",
                   [](const httplib::Request&, httplib::Response& r) { r.set_content("ok", "text/plain"); });
        // The system picks a free port; binding before the thread starts means the number is known
        // when the services file is written.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        nlohmann::json services = {{"consent", {{"required", true}}},
                                   {"connectivityProbe", "http://127.0.0.1:" + std::to_string(port) + "/"}};
        std::ofstream(dir / "services.json") << services.dump();
    }
    ~Session() {
        // Stopping makes the listening call return, without which the join would wait forever; the
        // folder goes last.
        server.stop();
        thread.join();
        fs::remove_all(dir);
    }
    // Runs the app to its end and returns its exit code, or -1 if it did not exit normally. The
    // log receives standard output and errors together; script and log file are overwritten by
    // each run, while the data folder is kept.
    int run(const std::string& script, std::string& log) {
        // The temporary stream closes at the end of this statement, so the script is fully on disk
        // before the app starts.
        std::ofstream(dir / "script.jsonl") << script;
        std::string cmd = std::string(ENGINE_BIN_DIR) +
                          "/coloring_app --headless --log-level info --size 960x540 --data-dir " +
                          (dir / "data").string() + " --content " + ENGINE_TEST_CONTENT_DIR + " --services " +
                          (dir / "services.json").string() + " --script " + (dir / "script.jsonl").string() +
                          " --capture-dir " + (dir / "shots").string() + " > " + (dir / "log.txt").string() +
                          " 2>&1";
        int raw = std::system(cmd.c_str());
        std::ifstream in(dir / "log.txt");
        log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The raw value is a wait status, not an exit code, and has to be unpacked first.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    // Reads one JSON object per line. A missing file gives an empty list, and a line that is not
    // JSON throws and fails the test.
    std::vector<nlohmann::json> events() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / "data" / "analytics" / "events.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
};

// Returns the first match as a pointer into the caller's list, so it is void once that list is
// assigned again.
const nlohmann::json* find(const std::vector<nlohmann::json>& events, const std::string& name) {
    for (const auto& e : events)
        if (e["event"] == name) return &e;
    return nullptr;
}
// Null when the parameter is absent; the tests below dereference the result directly and so rely
// on its being there.
const nlohmann::json* param(const nlohmann::json& e, const std::string& name) {
    for (const auto& p : e["parameters"])
        if (p["name"] == name) return &p;
    return nullptr;
}
// Allows each colour channel to differ by up to 7 and ignores alpha.
bool near(engine::Color32 a, engine::Color32 b) {
    return std::abs(a.r - b.r) < 8 && std::abs(a.g - b.g) < 8 && std::abs(a.b - b.b) < 8;
}
}  // namespace

TEST(AdsSession, ConsentBannerInterstitialAndPauseThenASecondRun) {
    Session s;
    // Taps name objects by their path in the scene, so renaming one breaks this script. The pause
    // and its release near the end produce the app_paused and app_resumed events checked below.
    const std::string script = R"({"wait": 30}
{"capture": "consent.png"}
{"tap": "ServiceOverlay/ConsentForm/Consent"}
{"wait": 5}
{"load": "scenes/AdsDeveloper.json"}
{"wait": 2}
{"tap": "AdsCanvas/Panel/ShowBanner"}
{"wait": 1}
{"capture": "banner.png"}
{"wait": 90}
{"tap": "AdsCanvas/Panel/ShowInterstitial"}
{"frames": 5}
{"capture": "interstitial.png"}
{"tap": "ServiceOverlay/Interstitial/Close"}
{"frames": 5}
{"pause": true}
{"pause": false}
{"quit": true}
)";
    std::string log;
    // Stops here on a failed run, since the captures and events below would be missing; the app's
    // log is printed as the reason.
    ASSERT_EQ(s.run(script, log), 0) << log;
    EXPECT_NE(log.find("Consent Info initialized successfully."), std::string::npos);
    EXPECT_NE(log.find("Showing interstitial ad."), std::string::npos);

    auto banner = engine::readPngFile((s.dir / "shots" / "banner.png").string());
    auto card = engine::readPngFile((s.dir / "shots" / "interstitial.png").string());
    ASSERT_TRUE(banner.ok() && card.ok());
    const engine::Picture& b = *banner.picture;
    const engine::Color32 strip{41, 115, 217, 255}, paper{242, 237, 224, 255};
    // A drawn banner colours only one end of this column, so equal ends mean that nothing was
    // rendered.
    if (b.pixel(10, 5) == b.pixel(10, b.height() - 5)) {
        GTEST_LOG_(INFO) << "captures have no pixels here (no offscreen GL); pixel probes skipped";
    } else {
        // The 1920 x 180 strip at the bottom edge: rows counted from the bottom, whichever way the picture
        // runs.
        const bool bottomUp = near(b.pixel(10, 5), strip);
        // Row 0 is the bottom one: in a picture of 540 rows stored from the top, r = 118 reads row
        // 421.
        auto fromBottom = [&](int x, int r) { return b.pixel(x, bottomUp ? r : b.height() - 1 - r); };
        // Rows 118 and 121 lie on either side of the strip's upper edge: strip colour below it,
        // paper above.
        EXPECT_TRUE(near(fromBottom(10, 118), strip));
        EXPECT_TRUE(near(fromBottom(10, 1), strip));
        EXPECT_TRUE(near(fromBottom(700, 121), paper));
        EXPECT_TRUE(near(card.picture->pixel(200, 270), {26, 140, 102, 255})) << "the card above everything";
    }

    auto events = s.events();
    // A fresh data folder must give the first-launch event; the second run is checked for app_open
    // instead.
    ASSERT_NE(find(events, "first_app_open"), nullptr);
    const nlohmann::json* paused = find(events, "app_paused");
    ASSERT_NE(paused, nullptr);
    EXPECT_TRUE((*param(*paused, "app_open_counter"))["int"].is_number_integer());
    EXPECT_TRUE((*param(*paused, "average_play_duration"))["double"].is_number_float());
    EXPECT_NE(find(events, "app_resumed"), nullptr);
    EXPECT_NE(find(events, "game_length"), nullptr);

    // The second run on the same data folder: no form, the decision kept, the launch counted.
    fs::remove(s.dir / "data" / "analytics" / "events.jsonl");
    // The earlier event file is removed first, so the events read afterwards come from this run
    // alone. The script taps no consent button: the decision has to come from the data folder.
    ASSERT_EQ(s.run("{\"wait\": 30}\n{\"capture\": \"second.png\"}\n{\"quit\": true}\n", log), 0) << log;
    EXPECT_NE(log.find("Status 2 : OBTAINED"), std::string::npos) << "the stored decision, no form";
    EXPECT_NE(log.find("Main ad network initialized successfully."), std::string::npos) << log;
    events = s.events();
    const nlohmann::json* open = find(events, "app_open");
    ASSERT_NE(open, nullptr);
    // The count reaches 2 only if the first launch was stored in the shared data folder.
    EXPECT_EQ((*param(*open, "app_open_counter"))["int"], 2);
}

// Bad settings must not stop the app: both files have to end in exit code 0, with the problems
// named in the log.
TEST(AdsSession, AMalformedServicesFileIsLoggedByFieldAndDefaultsAreUsed) {
    const fs::path dir = fs::temp_directory_path() / ("ads_services_file_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // One mistake of each kind: a wrong type, an unknown key inside a section, a number where a
    // section belongs, an unusable value and an unknown section.
    std::ofstream(dir / "services.json")
        << R"({"ads": {"density": "two", "colour": 1}, "consent": 3, "reachability": "wifi", "extra": {}})";
    std::ofstream(dir / "broken.json") << "{not json";
    // Uses EXPECT for the exit code because ASSERT returns without a value, which a function
    // returning the log does not allow.
    auto run = [&](const std::string& file) {
        // No script is needed, as the frame limit ends the app by itself.
        std::string cmd = std::string(ENGINE_BIN_DIR) + "/coloring_app --headless --frames 5 --data-dir " +
                          (dir / "data").string() + " --content " + ENGINE_TEST_CONTENT_DIR + " --services " +
                          (dir / file).string() + " > " + (dir / "log.txt").string() + " 2>&1";
        int raw = std::system(cmd.c_str());
        std::ifstream in(dir / "log.txt");
        // The extra parentheses keep this from being read as a function declaration.
        std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0) << log;
        return log;
    };
    std::string log = run("services.json");
    // Only fragments are compared, so the rest of each log line may change freely.
    for (const char* line :
         {"field ads.density has the wrong type", "unknown key ads.colour", "field consent is not an object",
          "field reachability must be", "unknown key extra"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // A file that cannot be parsed at all gives one general message instead of one for each field.
    log = run("broken.json");
    EXPECT_NE(log.find("not a JSON object; the services keep their defaults"), std::string::npos) << log;
    fs::remove_all(dir);
}
