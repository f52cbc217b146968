// The kit test game, opened from the home screen through the mini-games list, played headless: the scroll
// strip's hint runs, a piece refused by a foreign place shakes back, the three pieces go home, the bell is
// tapped, a bounded piece stays in its frame, the eraser rubs three dirt spots away, the forceps carry the
// gem into the jar and the balloon bursts; each step is captured.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppRun.hpp"

namespace fs = std::filesystem;

namespace {
// Screen pixels, origin top-left, on the 1920 x 1080 headless screen (100 px per world unit).
const char* kKitTest = R"({"scene": 1}
{"wait": 1.5}
{"tap": "HomeCanvas/PlayButton"}
{"scene": 2}
{"wait": 7.5}
{"tap": "SelectionCanvas/Row/Viewport/Content/MiniGames"}
{"scene": 3}
{"wait": 2}
{"capture": "kittest_list.png"}
{"tap": "Canvas_MiniGames(Clone)/Row/Sequence_KitTest~3"}
{"scene": 4}
{"wait": 1.1}
{"capture": "kittest_scroll_hint.png"}
{"wait": 2}
{"capture": "kittest_start.png"}
{"drag": [[140, 500], [500, 300], [800, 200]], "seconds": 0.8}
{"wait": 0.3}
{"capture": "kittest_refused_shake.png"}
{"wait": 1.5}
{"capture": "kittest_returned.png"}
{"drag": [[140, 500], [140, 350], [140, 200]], "seconds": 0.8}
{"wait": 1}
{"drag": [[360, 500], [360, 350], [360, 200]], "seconds": 0.8}
{"wait": 1}
{"drag": [[580, 500], [580, 350], [580, 200]], "seconds": 0.8}
{"wait": 1}
{"capture": "kittest_sorted.png"}
{"tap": [1020, 500]}
{"drag": [[800, 860], [1200, 860], [1500, 600]], "seconds": 1}
{"wait": 0.5}
{"capture": "kittest_bounded.png"}
{"drag": [[1520, 480], [1300, 350], [1300, 200], [1300, 350], [1300, 200], [1300, 350]], "seconds": 3}
{"wait": 0.3}
{"capture": "kittest_dirt_fading.png"}
{"drag": [[1300, 350], [1300, 200], [1300, 350]], "seconds": 1.2}
{"drag": [[1300, 350], [1520, 350], [1520, 200], [1520, 350], [1520, 200], [1520, 350], [1520, 200], [1520, 350]], "seconds": 4}
{"drag": [[1520, 350], [1740, 350], [1740, 200], [1740, 350], [1740, 200], [1740, 350], [1740, 200], [1740, 350]], "seconds": 4}
{"wait": 1}
{"capture": "kittest_dirt_gone.png"}
{"drag": [[1280, 780], [1520, 780], [1600, 820], [1780, 900], [1790, 900], [1780, 900]], "seconds": 3}
{"wait": 1}
{"capture": "kittest_gem_in_jar.png"}
{"tap": [1020, 840]}
{"wait": 0.15}
{"capture": "kittest_burst.png"}
{"wait": 1.5}
{"expect": {"log": "Scroll hint done"}}
{"expect": {"log": "Box Piece refused"}}
{"expect": {"log": "Kit test pieces sorted"}}
{"expect": {"log": "Bell tapped"}}
{"expect": {"log": "All dirt erased"}}
{"expect": {"log": "Gem in the jar"}}
{"quit": true}
)";
}  // namespace

TEST(KitTestRun, EveryKitPieceWorksInTheTestGame) {
    int shots = 0;
    AppRun r = runApp("", kKitTest, [&](const fs::path& dir) {
        for (const char* f :
             {"kittest_list.png", "kittest_scroll_hint.png", "kittest_start.png", "kittest_refused_shake.png",
              "kittest_returned.png", "kittest_sorted.png", "kittest_bounded.png", "kittest_dirt_fading.png",
              "kittest_dirt_gone.png", "kittest_gem_in_jar.png", "kittest_burst.png"})
            shots += fs::exists(dir / f) ? 1 : 0;
    });
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(shots, 11);
    EXPECT_EQ(r.log.find("Box Piece interacted with Stone Place"), std::string::npos);
    EXPECT_NE(r.log.find("Entity Star Piece interacted with Star Home"), std::string::npos);
    EXPECT_NE(r.log.find("Entity Forceps interacted with Jar"), std::string::npos) << r.log;
}
