// The car game played end to end in the headless app: the right drive button held (a drag that stays on
// it) until the car stands at the signal and the view has moved to the puzzle, the tap on the puzzle, the
// view back with the green light, and the end of the one-game sequence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/AppRun.hpp"

namespace fs = std::filesystem;

namespace {

int count(const std::string& log, const std::string& text) {
    int n = 0;
    for (size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + 1)) ++n;
    return n;
}

// A press on the right drive button (bottom right, 190 and 170 px in) that wanders a little and stays on it.
std::string holdRight(double seconds) {
    return "{\"drag\": [[1730, 910], [1745, 900], [1720, 920], [1735, 905], [1730, 910]], \"seconds\": " +
           std::to_string(seconds) + "}\n";
}

TEST(CarGameRun, DrivenToTheSignalThePuzzleTappedAndTheGameEnds) {
    // The puzzle camera frames the star 0.9 units above its centre at the resting field of view, 8
    // degrees at 60 units: 540 / (60 tan 4) pixels a unit.
    const double pxPerUnit = 540.0 / (60.0 * std::tan(4.0 * 3.14159265358979 / 180.0));
    const int starY = static_cast<int>(std::lround(540 - 0.9 * pxPerUnit));
    std::string script =
        "{\"scene\": 1}\n{\"play\": \"Sequence_Car\"}\n{\"scene\": 4}\n{\"wait\": 2}\n"
        "{\"capture\": \"car_start.png\"}\n";
    script += holdRight(5) + "{\"capture\": \"car_driving.png\"}\n";
    script += holdRight(17) +
              "{\"expect\": {\"log\": \"PuzzleTile: the car stands at the signal\"}}\n"
              "{\"capture\": \"car_puzzle.png\"}\n";
    script += "{\"tap\": [960, " + std::to_string(starY) +
              "]}\n{\"wait\": 2.8}\n"
              "{\"expect\": {\"log\": \"released the car\"}}\n{\"capture\": \"car_green.png\"}\n"
              "{\"wait\": 10}\n{\"quit\": true}\n";
    int shots = 0;
    AppRun r = runApp("", script, [&](const fs::path& d) {
        if (const char* keep = std::getenv("CAR_SHOTS")) {
            std::error_code ec;
            fs::create_directories(keep, ec);
            fs::copy(d, keep, fs::copy_options::overwrite_existing | fs::copy_options::recursive, ec);
        }
        for (const char* f : {"car_start.png", "car_driving.png", "car_puzzle.png", "car_green.png"})
            shots += fs::exists(d / f) ? 1 : 0;
    });
    EXPECT_EQ(r.status, 0) << r.log.substr(r.log.size() > 4000 ? r.log.size() - 4000 : 0);
    EXPECT_EQ(shots, 4);
    EXPECT_EQ(count(r.log, "Game Ended: "), 1);
    EXPECT_NE(r.log.find("Game Ended: MiniGame_Car"), std::string::npos);
    EXPECT_NE(r.log.find("Sequence Over"), std::string::npos);
    EXPECT_EQ(r.log.find("TrackGenerator on"), std::string::npos) << "no track errors";
}

}  // namespace
