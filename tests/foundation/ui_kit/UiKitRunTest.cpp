// The UI kit's developer screens played in the headless app, reached from the developer scene's
// button: the kit scene (a slider handed to the touched object, safe-area changes, the photo frame),
// the localisation browser with a key chosen in its dropdown list, the service buttons and sticker
// clearing, and the one-board colouring switches.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppRun.hpp"

namespace fs = std::filesystem;

namespace {

const char* kScript = R"({"scene": 1}
{"load": "scenes/DevSubSelection.json"}
{"wait": 2}
{"tap": "UiKitTests"}
{"wait": 2}
{"capture": "hub.png"}
{"tap": "DevCanvas/Kit"}
{"wait": 2}
{"capture": "kit.png"}
{"tap": "KitCanvas/Box"}
{"wait": 1.2}
{"capture": "kit_slider.png"}
{"safeArea": [120, 0, 1680, 1000]}
{"wait": 0.3}
{"expect": {"log": "New safe area applied to SafeFrame: x=120, y=0, w=1680, h=1000 on full extents w=1920, h=1080"}}
{"capture": "kit_safe_area.png"}
{"safeArea": [0, 0, 1920, 1080]}
{"tap": "KitCanvas/PhotoOn"}
{"wait": 0.5}
{"capture": "kit_photo.png"}
{"tap": "KitCanvas/PhotoOff"}
{"wait": 0.3}
{"tap": "KitCanvas/Home"}
{"wait": 2}
{"tap": "DevCanvas/Localization"}
{"wait": 2}
{"tap": "LocCanvas/Keys"}
{"wait": 0.5}
{"capture": "loc_list.png"}
{"tap": "Dropdown List/Item 1"}
{"wait": 1}
{"capture": "loc_chosen.png"}
{"load": "scenes/UiKitDevTests.json"}
{"wait": 2}
{"tap": "DevCanvas/Services"}
{"wait": 2}
{"tap": "DevCanvas/IconWinter"}
{"wait": 0.3}
{"expect": {"log": "Winter"}}
{"tap": "DevCanvas/ClearStickers"}
{"wait": 0.5}
{"capture": "services.png"}
{"load": "scenes/UiKitDevTests.json"}
{"wait": 2}
{"tap": "DevCanvas/OneBoard"}
{"wait": 3}
{"tap": "DevCanvas/Bad"}
{"wait": 0.3}
{"expect": {"log": "argument out of range: color = 3"}}
{"tap": "DevCanvas/Green"}
{"wait": 0.3}
{"capture": "one_board.png"}
{"quit": true}
)";

}  // namespace

TEST(UiKitRun, TheDeveloperScreensPlayFromTheDeveloperScene) {
    int shots = 0;
    AppRun r = runApp("", kScript, [&](const fs::path& dir) {
        for (const char* f : {"hub.png", "kit.png", "kit_slider.png", "kit_safe_area.png", "kit_photo.png",
                              "loc_list.png", "loc_chosen.png", "services.png", "one_board.png"})
            shots += fs::exists(dir / f) ? 1 : 0;
    });
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(shots, 9);
    EXPECT_NE(r.log.find("Opening developer scene scenes/UiKitDemo.json"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("MagniFierCaster hits: 1 first: Plate1"), std::string::npos);
    EXPECT_EQ(r.log.find("no active object named"), std::string::npos) << r.log;
}
