// A scripted headless run of the app: from the start-up scene to the dialogs' developer screen,
// through the parental gate into settings, both switches, the support and rate entries, a
// pop-up, the star and default rate-us dialogs, and yes in the quit dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/image/Png.hpp"
#include "engine/platform/DeviceInfo.hpp"
#include "services/parents/EmailHandler.hpp"
#include "services/parents/ParentServicesSettings.hpp"

namespace fs = std::filesystem;

namespace {
const char* kScript = R"({"wait": 1.0}
{"load": "scenes/DialogsTest.json"}
{"wait": 1.0}
{"tap": "DevCanvas/Settings"}
{"wait": 0.25}
{"capture": "gate_half.png"}
{"wait": 0.4}
{"capture": "gate_shown.png"}
{"tap": "DialogCanvas/ParentalGate/Frame/Keypad/Key1"}
{"tap": "DialogCanvas/ParentalGate/Frame/Keypad/Key9"}
{"tap": "DialogCanvas/ParentalGate/Frame/Keypad/Key8"}
{"tap": "DialogCanvas/ParentalGate/Frame/Keypad/Key5"}
{"wait": 1.3}
{"capture": "settings_shown.png"}
{"tap": "DialogCanvas/Settings/Frame/Music/Box"}
{"tap": "DialogCanvas/Settings/Frame/Sounds/Box"}
{"capture": "settings_toggled.png"}
{"tap": "DialogCanvas/Settings/Frame/Support"}
{"expect": {"opened": "MAIL"}}
{"tap": "DialogCanvas/Settings/Frame/Rate"}
{"expect": {"opened": "STORE"}}
{"back": true}
{"wait": 0.8}
{"capture": "settings_closed.png"}
{"tap": "DevCanvas/PopUp2"}
{"wait": 0.25}
{"capture": "popup_half.png"}
{"wait": 0.4}
{"capture": "popup_shown.png"}
{"back": true}
{"wait": 0.8}
{"tap": "DevCanvas/StarRateUs"}
{"wait": 0.25}
{"capture": "stars_half.png"}
{"wait": 3.0}
{"capture": "stars_shown.png"}
{"tap": "DialogCanvas/StarRateUs/Frame/Stars/Star3"}
{"capture": "three_stars.png"}
{"back": true}
{"wait": 0.8}
{"tap": "DevCanvas/DefaultRateUs"}
{"wait": 0.7}
{"capture": "rateus_shown.png"}
{"back": true}
{"wait": 0.8}
{"expect": {"file": "notifications.json"}}
{"tap": "DevCanvas/Quit"}
{"wait": 0.25}
{"capture": "quit_half.png"}
{"wait": 0.4}
{"capture": "quit_shown.png"}
{"tap": "DialogCanvas/Quit/Frame/Yes"}
{"wait": 1.0}
{"capture": "after_quit.png"}
)";

void replace(std::string& s, const std::string& what, const std::string& with) {
    s.replace(s.find(what), what.size(), with);
}
}  // namespace

TEST(DialogsScript, AHeadlessSessionThroughEveryDialogEndsWithYesInTheQuitDialog) {
    std::string script = kScript;
    // The app detects the same device as this process, so the mail link is the one it will open.
    replace(script, "MAIL", EmailHandler::MailLink(ParentServicesSettings::get().supportAddress, ""));
    replace(script, "STORE", ParentServicesSettings::get().StoreAppPageLink());
    fs::path dir = fs::temp_directory_path() / ("dialogs_e2e_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "script.jsonl") << script;
    std::string cmd = std::string(ENGINE_BIN_DIR) + "/coloring_app --headless --log-level info --data-dir " +
                      (dir / "data").string() + " --content " + ENGINE_TEST_CONTENT_DIR + " --script " +
                      (dir / "script.jsonl").string() + " --capture-dir " + (dir / "shots").string() + " > " +
                      (dir / "log.txt").string() + " 2>&1";
    int raw = std::system(cmd.c_str());
    std::ifstream in(dir / "log.txt");
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(raw)) << log;
    EXPECT_EQ(WEXITSTATUS(raw), 0) << log;
    EXPECT_NE(log.find("Access granted!"), std::string::npos);
    EXPECT_NE(log.find("Quitting the application"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "shots/after_quit.png"));  // the app ended 0.15 s after yes

    auto pixel = [&](const char* shot, int x, int y) {
        auto r = engine::readPngFile((dir / "shots" / shot).string());
        return r.ok() ? r.picture->pixel(x, y) : engine::Color32{};
    };
    auto pic = engine::readPngFile((dir / "shots/gate_shown.png").string());
    if (pic.ok() && pic.picture->pixel(100, 100).a > 0) {  // real pixels (offscreen GL)
        // Shown: the cream panel in the middle over a screen dimmed to a quarter of its light.
        for (const char* shot :
             {"gate_shown.png", "settings_shown.png", "popup_shown.png", "quit_shown.png"}) {
            engine::Color32 centre = pixel(shot, 960, 560), corner = pixel(shot, 40, 1040);
            EXPECT_GT(centre.r, 230) << shot;
            EXPECT_GT(centre.g, 220) << shot;
            EXPECT_LT(corner.b, 90) << shot;
        }
        // Half-way: the background is still fading in.
        for (const char* shot : {"gate_half.png", "popup_half.png", "quit_half.png"})
            EXPECT_GT(pixel(shot, 40, 1040).b, 90) << shot;
        // Closed: the developer screen's pale blue is back.
        EXPECT_GT(pixel("settings_closed.png", 40, 1040).b, 200);
    }
    fs::remove_all(dir);
}
