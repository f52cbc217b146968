// The cross-promotion screens played as a person would, with the sample file store of the content
// pack served over loopback HTTPS: the lists download at start, the more-apps screen shows the
// icons, the store page its tiles and badges, the video card its video; a third run with the
// server gone and the network off shows the same from the cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

constexpr const char* kScript = R"({"scene": 1}
{"wait": 4}
{"expect": {"log": "Latest version: 1"}}
{"load": 6}
{"scene": 6}
{"wait": 1}
{"capture": "icons.png"}
{"tap": "MoreAppsCanvas/MoreAppsPanel/Strip/PromoIcon(Clone)"
}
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
)";

struct Shots {
    std::map<std::string, std::string> bytes;
};

Shots runOnce(const fs::path& data, const std::string& services) {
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
                    fs::copy_file(e.path(), fs::path(keep) / e.path().filename(),
                                  fs::copy_options::overwrite_existing);
            }
        });
    EXPECT_EQ(r.status, 0) << r.log.substr(r.log.size() > 6000 ? r.log.size() - 6000 : 0);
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
    for (const char* name : {"icons.png", "store.png", "closed.png", "card1.png", "card2.png"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(runs[0].bytes.count(name));
        EXPECT_EQ(runs[0].bytes[name], runs[1].bytes[name]);
        EXPECT_EQ(runs[0].bytes[name], runs[2].bytes[name]);
    }
    fs::remove_all(root);
}

}  // namespace
