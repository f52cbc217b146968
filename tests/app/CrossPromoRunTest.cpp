// The cross-promotion screens played as a person would, with the sample file store of the content
// pack served over loopback HTTPS: the lists download at start, the more-apps screen shows the
// icons, the store page its tiles and badges, the video card its video; a third run with the
// server gone and the network off shows the same from the cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/AppRun.hpp"
#include "engine/image/Png.hpp"
#include "support/TestHttpsServer.hpp"

namespace fs = std::filesystem;

namespace {

// The frame index the sample videos show as eight blocks across their top third (white = 1).
int readIndex(const engine::Picture& shot, int left, int top, int width, int height) {
    int index = 0;
    const int y = shot.height() - 1 - (top + height / 6);
    for (int bit = 0; bit < 8; ++bit) {
        const int x = left + (2 * bit + 1) * width / 16;
        if (shot.pixel(x, y).r > 128) index |= 1 << bit;
    }
    return index;
}

// clang-format off
constexpr const char* kScript = R"js({"scene": 1}
{"wait": 2}
{"load": 6}
{"scene": 6}
{"wait": 1}
{"capture": "icons.png"}
{"tap": "MoreAppsCanvas/MoreAppsPanel/Strip/PromoIcon(Clone)"}
{"wait": 0.7}
{"tap": "DialogCanvas/ParentalGate/Frame/Keypad/Key1"}
{"tap": "DialogCanvas/ParentalGate/Frame/Keypad/Key9"}
{"tap": "DialogCanvas/ParentalGate/Frame/Keypad/Key7"}
{"tap": "DialogCanvas/ParentalGate/Frame/Keypad/Key5"}
{"wait": 1}
{"expect": {"opened": "https://store.example/apps/sun"}}
{"load": "scenes/CrossPromoDeveloper.json"}
{"wait": 1}
{"tap": "CrossPromoDevCanvas/OpenStore"}
{"wait": 0.5}
{"capture": "store.png"}
{"back": true}
{"wait": 0.5}
{"capture": "closed.png"}
{"tap": "CrossPromoDevCanvas/ShowCard"}
{"wait": 1}
{"capture": "card1.png"}
{"wait": 1}
{"capture": "card2.png"}
{"quit": true}
)js";
// clang-format on

struct Shots {
    std::map<std::string, std::string> bytes;
    std::string log;
};

Shots runOnce(const fs::path& data, const std::string& services) {
    static int run = 0;
    ++run;
    Shots shots;
    std::ofstream(data.parent_path() / "services.json") << services;
    AppRun r = runApp(
        "--data-dir " + data.string() + " --services " + (data.parent_path() / "services.json").string(),
        kScript, [&](const fs::path& captures) {
            for (auto& e : fs::directory_iterator(captures)) {
                std::ifstream in(e.path(), std::ios::binary);
                shots.bytes[e.path().filename().string()] =
                    std::string(std::istreambuf_iterator<char>(in), {});
                if (const char* keep = std::getenv("PROMO_KEEP_CAPTURES"))
                    fs::copy_file(e.path(),
                                  fs::path(keep) / (std::to_string(run) + "_" + e.path().filename().string()),
                                  fs::copy_options::overwrite_existing);
            }
        });
    EXPECT_EQ(r.status, 0) << r.log.substr(r.log.size() > 6000 ? r.log.size() - 6000 : 0);
    shots.log = r.log;
    return shots;
}

TEST(CrossPromoRun, TheListsShowOnlineAndFromTheCache) {
    const fs::path root = fs::temp_directory_path() / ("promo_run_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    std::vector<Shots> runs;
    {
        TestHttpsServer server;
        server.serveFolder(fs::path(ENGINE_TEST_CONTENT_DIR) / "promo-store");
        const std::string services = "{\"crossPromo\": {\"baseUrl\": \"" + server.base() +
                                     "\", \"caFile\": \"" + TestHttpsServer::caFile() + "\"}}";
        for (int i = 0; i < 2; ++i) {
            fs::remove_all(root / ("data" + std::to_string(i)));
            runs.push_back(runOnce(root / ("data" + std::to_string(i)), services));
        }
        EXPECT_GT(server.count("/Json/ZibboStore_%20Cooking_Andriod.json"), 0);
    }
    // Offline, from the second run's cache.
    runs.push_back(runOnce(root / "data1",
                           "{\"reachability\": \"none\", \"crossPromo\": {\"baseUrl\": "
                           "\"https://127.0.0.1:1\"}}"));
    EXPECT_NE(runs[0].log.find("Image downloaded and saved to ZibboStore/1/sun_2x2_0.png"),
              std::string::npos);
    EXPECT_NE(runs[0].log.find(
                  "InterstitialVideoMoreApp: Video downloaded and saved to: VideoMoreApp/1/PromoBoat.mp4"),
              std::string::npos);
    EXPECT_NE(runs[2].log.find("Version check failed"), std::string::npos);
    for (const char* name : {"icons.png", "store.png", "closed.png", "card1.png", "card2.png"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(runs[0].bytes.count(name));
        EXPECT_TRUE(runs[0].bytes[name] == runs[1].bytes[name]);
        EXPECT_TRUE(runs[0].bytes[name] == runs[2].bytes[name]);
    }
    // The card's video moved on between its two captures: one second at 25 or 30 frames a second.
    for (Shots& run : runs) {
        auto first = engine::decodePng(std::span(
            reinterpret_cast<const uint8_t*>(run.bytes["card1.png"].data()), run.bytes["card1.png"].size()));
        auto second = engine::decodePng(std::span(
            reinterpret_cast<const uint8_t*>(run.bytes["card2.png"].data()), run.bytes["card2.png"].size()));
        ASSERT_TRUE(first.ok() && second.ok());
        // The video fills 1280 x 720 at the centre, 90 above it.
        const int a = readIndex(*first.picture, 320, 90, 1280, 720);
        const int b = readIndex(*second.picture, 320, 90, 1280, 720);
        EXPECT_TRUE((a == 25 && b == 50) || (a == 30 && b == 60)) << a << " then " << b;
    }
    fs::remove_all(root);
}

}  // namespace
