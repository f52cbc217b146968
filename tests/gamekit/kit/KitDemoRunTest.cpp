// The kit's demo game played end to end in the headless app: a piece refused by a place of another tag
// and by a closed place shakes back home, the three pieces are dragged into their places, the bell is
// tapped, and the game ends once the counter reaches three.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppRun.hpp"

namespace fs = std::filesystem;

namespace {
// Screen pixels, origin top-left, on the 1920 x 1080 headless screen (100 px per world unit).
const char* kDemo = R"({"scene": 1}
{"play": "Sequence_KitDemo"}
{"scene": 4}
{"wait": 3}
{"capture": "kit_start.png"}
{"drag": [[760, 840], [1200, 500], [1560, 290]], "seconds": 0.8}
{"wait": 0.3}
{"capture": "kit_refused_shake.png"}
{"wait": 1.5}
{"capture": "kit_returned.png"}
{"drag": [[360, 840], [900, 700], [1560, 640]], "seconds": 0.8}
{"wait": 2}
{"drag": [[360, 840], [360, 500], [360, 290]], "seconds": 0.8}
{"wait": 1}
{"drag": [[760, 840], [760, 500], [760, 290]], "seconds": 0.8}
{"wait": 1}
{"tap": [1560, 920]}
{"wait": 0.3}
{"capture": "kit_two_home.png"}
{"drag": [[1160, 840], [1160, 500], [1160, 290]], "seconds": 0.8}
{"wait": 0.5}
{"capture": "kit_all_home.png"}
{"expect": {"log": "Bell tapped"}}
{"expect": {"log": "Entity Box Piece interacted with Box Home"}}
{"expect": {"log": "Entity Star Piece interacted with Star Home"}}
{"wait": 4}
{"capture": "kit_end.png"}
{"quit": true}
)";
}  // namespace

TEST(KitDemoRun, PiecesGoHomeWrongDropsReturnAndTheGameEnds) {
    int shots = 0;
    AppRun r = runApp("", kDemo, [&](const fs::path& dir) {
        for (const char* f :
             {"kit_start.png", "kit_refused_shake.png", "kit_returned.png", "kit_all_home.png"})
            shots += fs::exists(dir / f) ? 1 : 0;
    });
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(shots, 4);
    // The refused drops are stored nowhere.
    EXPECT_EQ(r.log.find("Circle Piece interacted with Stone Place"), std::string::npos);
    EXPECT_EQ(r.log.find("Box Piece interacted with Closed Place"), std::string::npos);
    EXPECT_NE(r.log.find("Entity Circle Piece interacted with Circle Home"), std::string::npos);
    EXPECT_NE(r.log.find("Game Ended: MiniGame_KitSort"), std::string::npos) << r.log;
}
