// The game templates played end to end in the headless app, each as a one-game activity: the drags are
// written from the generated templates (where each strip, piece and slot stands), and every run must
// reach the end of its sequence with one "Game Ended: " line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/AppRun.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// World units to pixels of the 1920 x 1080 headless screen (camera at the origin, 100 px a unit).
std::string px(double x, double y) {
    // World y grows upward and pixel y downward, hence the minus. The point (-3.39, 0) becomes
    // "[621, 540]", text that goes straight into a script line.
    std::ostringstream s;
    s << "[" << static_cast<int>(std::lround(960 + 100 * x)) << ", "
      << static_cast<int>(std::lround(540 - 100 * y)) << "]";
    return s.str();
}

std::string drag(double x0, double y0, double x1, double y1) {
    // Gives the start and four equal steps, five points over 0.8 seconds, so the finger passes
    // over the places between instead of jumping. From x 0 to x 4 the pixels are 960, 1060, 1160,
    // 1260 and 1360. The newline ends the script line, which holds one JSON object.
    std::ostringstream s;
    s << "{\"drag\": [" << px(x0, y0);
    for (int i = 1; i <= 4; ++i) s << ", " << px(x0 + (x1 - x0) * i / 4.0, y0 + (y1 - y0) * i / 4.0);
    s << "], \"seconds\": 0.8}\n";
    return s.str();
}

json templateOf(const std::string& name) {
    std::ifstream in(fs::path(ENGINE_TEST_CONTENT_DIR) / "templates/gametemplates" / (name + ".json"));
    json j = json::parse(in, nullptr, false);
    // Parsing does not throw here. A missing or malformed file gives a null value, which each test
    // asserts against before it reads any position. The game is the first object of the template.
    return j.is_discarded() ? json() : j["objects"][0];
}

const json* child(const json& o, const std::string& name) {
    // Looks at direct children only and returns a pointer into o, so o must outlive the result.
    // Null means no child of that name; callers that dereference at once depend on the template
    // having it.
    if (!o.contains("children")) return nullptr;
    for (const json& c : o["children"])
        if (c["name"] == name) return &c;
    return nullptr;
}

double at(const json& o, int axis) {
    // This is the local position. Callers add the offsets of the parents themselves to get world
    // units.
    return o["transform"]["position"][static_cast<size_t>(axis)].get<double>();
}

int count(const std::string& log, const std::string& text) {
    int n = 0;
    for (size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + 1)) ++n;
    return n;
}

const char* kStart = "{\"scene\": 1}\n";

void expectEnded(const AppRun& r, const std::string& game) {
    // On failure only the last 3000 characters of the log are printed. The test on the size keeps
    // the subtraction from wrapping below zero for a short log.
    EXPECT_EQ(r.status, 0) << r.log.substr(r.log.size() > 3000 ? r.log.size() - 3000 : 0);
    // Counting the bare prefix catches a second ending of any game, while the next check makes
    // sure that the one ending names the right game.
    EXPECT_EQ(count(r.log, "Game Ended: "), 1);
    EXPECT_NE(r.log.find("Game Ended: " + game), std::string::npos);
    EXPECT_NE(r.log.find("Sequence Over"), std::string::npos);
}

// TEMPLATES_SHOTS=<folder> keeps the captures there, to look at them.
int shots(const fs::path& dir, std::initializer_list<const char*> names) {
    if (const char* keep = std::getenv("TEMPLATES_SHOTS")) {
        // File errors go into ec and are not looked at, so a folder that cannot be written does
        // not fail the test.
        std::error_code ec;
        fs::create_directories(keep, ec);
        fs::copy(dir, keep, fs::copy_options::overwrite_existing | fs::copy_options::recursive, ec);
    }
    // Returns how many of the named captures exist, which the tests compare with the number their
    // script asked for.
    int n = 0;
    for (const char* f : names) n += fs::exists(dir / f) ? 1 : 0;
    return n;
}

TEST(TemplatesRun, TheSlidePuzzleIsSolvedByDragsWrittenFromItsStart) {
    const json game = templateOf("MiniGame_SlidePuzzle");
    ASSERT_FALSE(game.is_null());
    const double places[3] = {-3.39, 0, 3.39};
    // placeOf[i] is the place where strip i stands, counted from the left. The puzzle is solved
    // when every strip has its own number as its place.
    std::vector<int> placeOf(3);
    for (int i = 0; i < 3; ++i) {
        const double x = at(*child(*child(game, "Strips"), "Strip " + std::to_string(i)), 0);
        for (int p = 0; p < 3; ++p)
            if (std::fabs(x - places[p]) < 1e-3) placeOf[static_cast<size_t>(i)] = p;
    }
    // A solved start would need no drag, so the script would never take its "slide_step.png"
    // capture.
    ASSERT_NE(placeOf, std::vector<int>({0, 1, 2})) << "the start is solved";
    std::string script = std::string(kStart) +
                         "{\"play\": \"Sequence_SlidePuzzle\"}\n{\"scene\": 4}\n{\"wait\": 2}\n" +
                         "{\"capture\": \"slide_start.png\"}\n";
    // Drop the strip that belongs at the first wrong place onto it, and follow the slide in the model.
    for (int step = 0; step < 3; ++step) {
        int wrong = -1;
        for (int p = 0; p < 3 && wrong < 0; ++p)
            if (placeOf[static_cast<size_t>(p)] != p) wrong = p;
        if (wrong < 0) break;
        const int from = placeOf[static_cast<size_t>(wrong)];
        // Strips cannot be dragged while others slide, so the wait has to cover the slide before
        // the next drag begins.
        script += drag(places[from], 0, places[wrong], 0) + "{\"wait\": 0.8}\n";
        // Strips between the old and the new place move one place toward the gap. With strips 0,
        // 1, 2 at places 1, 2, 0, strip 0 goes to place 0 and strip 2 moves from 0 to 1, giving 0,
        // 2, 1. Moving strip 1 onto place 1 then solves it. Two drags are enough for any start, so
        // the third pass of the loop finds nothing wrong.
        const int dir = wrong > from ? 1 : -1;
        for (int& p : placeOf)
            if ((dir > 0 && p > from && p <= wrong) || (dir < 0 && p < from && p >= wrong)) p -= dir;
        placeOf[static_cast<size_t>(wrong)] = wrong;
        // Only the first drag is captured, so the number of pictures is 3 whether one or two drags
        // are needed.
        if (step == 0) script += "{\"capture\": \"slide_step.png\"}\n";
    }
    script +=
        "{\"wait\": 0.5}\n{\"capture\": \"slide_solved.png\"}\n{\"expect\": {\"log\": \"SlidePuzzle: "
        "solved\"}}\n"
        "{\"wait\": 8}\n{\"quit\": true}\n";
    int n = 0;
    AppRun r = runApp("", script, [&](const fs::path& d) {
        n = shots(d, {"slide_start.png", "slide_step.png", "slide_solved.png"});
    });
    EXPECT_EQ(n, 3);
    expectEnded(r, "MiniGame_SlidePuzzle");
}

TEST(TemplatesRun, ThePartsJigsawAfterAWrongDrop) {
    const json game = templateOf("MiniGame_JigsawParts");
    ASSERT_FALSE(game.is_null());
    const json& area = *child(game, "Split Area");
    const double ax = at(area, 0);
    // The component is taken by its index, so this line depends on the order of the components in
    // the template.
    const json& mgr = game["components"][2]["fields"]["_partsData"];
    std::vector<std::pair<double, double>> pieces, slots;
    for (int k = 0; k < 3; ++k) {
        // Positions are relative to the split area. Only x gets the area's offset; y is used as it
        // stands, which is right as long as the area is at height 0.
        pieces.push_back({ax + mgr[static_cast<size_t>(k)]["LocalPosition"][0].get<double>(),
                          mgr[static_cast<size_t>(k)]["LocalPosition"][1].get<double>()});
        const json& s = *child(area, "Slot " + std::to_string(k));
        slots.push_back({ax + at(s, 0), at(s, 1)});
    }
    std::string script = std::string(kStart) +
                         "{\"play\": \"Sequence_JigsawParts\"}\n{\"scene\": 4}\n{\"wait\": 3}\n" +
                         "{\"capture\": \"parts_start.png\"}\n";
    // Piece 0 goes onto slot 2 first. The 1.5 seconds after the capture let it return, because the
    // loop below picks it up from its starting position again.
    script += drag(pieces[0].first, pieces[0].second, slots[2].first, slots[2].second) +
              "{\"wait\": 0.3}\n{\"capture\": \"parts_wrong.png\"}\n{\"wait\": 1.5}\n";
    for (int k = 0; k < 3; ++k)
        script += drag(pieces[static_cast<size_t>(k)].first, pieces[static_cast<size_t>(k)].second,
                       slots[static_cast<size_t>(k)].first, slots[static_cast<size_t>(k)].second) +
                  "{\"wait\": 1}\n";
    script +=
        "{\"capture\": \"parts_done.png\"}\n{\"expect\": {\"log\": \"JigsawPuzzleParts: all pieces "
        "placed\"}}\n"
        "{\"wait\": 8}\n{\"quit\": true}\n";
    int n = 0;
    AppRun r = runApp("", script, [&](const fs::path& d) {
        n = shots(d, {"parts_start.png", "parts_wrong.png", "parts_done.png"});
    });
    EXPECT_EQ(n, 3);
    // The wrong drop must leave no interaction line in the log; the right drops must still finish
    // the puzzle.
    EXPECT_EQ(r.log.find("Piece 0 interacted with Slot 2"), std::string::npos);
    expectEnded(r, "MiniGame_JigsawParts");
}

TEST(TemplatesRun, TheRandomCutJigsawAfterAWrongDrop) {
    const json game = templateOf("MiniGame_JigsawRandom");
    ASSERT_FALSE(game.is_null());
    const double gx = at(game, 0);
    const json& picture = *child(game, "Picture");
    const json& piecesParent = *child(game, "Pieces");
    std::vector<std::pair<double, double>> pieces, slots;
    for (int k = 0; k < 4; ++k) {
        const json& s = *child(picture, "Slot " + std::to_string(k));
        // The slot is two levels below the game, so its x adds up the game, the picture and the
        // slot itself.
        slots.push_back({gx + at(picture, 0) + at(s, 0), at(s, 1)});
        const json& p = *child(piecesParent, "Piece " + std::to_string(k));
        pieces.push_back({gx + at(piecesParent, 0), at(p, 1)});  // after the slide-in, local x 0
    }
    // The wait of 4 seconds has to cover the slide-in, because the drags start from where the
    // pieces come to rest.
    std::string script = std::string(kStart) +
                         "{\"play\": \"Sequence_JigsawRandom\"}\n{\"scene\": 4}\n{\"wait\": 4}\n" +
                         "{\"capture\": \"random_start.png\"}\n";
    script += drag(pieces[0].first, pieces[0].second, slots[1].first, slots[1].second) +
              "{\"wait\": 0.3}\n{\"capture\": \"random_wrong.png\"}\n{\"wait\": 1.5}\n";
    for (int k = 0; k < 4; ++k)
        script += drag(pieces[static_cast<size_t>(k)].first, pieces[static_cast<size_t>(k)].second,
                       slots[static_cast<size_t>(k)].first, slots[static_cast<size_t>(k)].second) +
                  "{\"wait\": 0.8}\n";
    script +=
        "{\"capture\": \"random_done.png\"}\n{\"expect\": {\"log\": \"JigsawRandom: all pieces placed\"}}\n"
        "{\"wait\": 8}\n{\"quit\": true}\n";
    int n = 0;
    AppRun r = runApp("", script, [&](const fs::path& d) {
        n = shots(d, {"random_start.png", "random_wrong.png", "random_done.png"});
    });
    EXPECT_EQ(n, 3);
    // Fails if the first drag, piece 0 onto slot 1, was taken as a match.
    EXPECT_EQ(r.log.find("Piece 0 interacted with Slot 1"), std::string::npos);
    expectEnded(r, "MiniGame_JigsawRandom");
}

TEST(TemplatesRun, TheMazeDrawnAlongItsPathAndWalked) {
    const json game = templateOf("MiniGame_Maze");
    ASSERT_FALSE(game.is_null());
    const json& maze = *child(game, "Maze");
    const json& grid = *child(maze, "Grid");
    // Finds the MazeTile component by its type, so the order of a tile's components does not
    // matter here. The written return type keeps the result a reference into the template instead
    // of a copy.
    auto fields = [](const json& tile) -> const json& {
        for (const json& c : tile["components"])
            if (c["type"] == "MazeTile") return c["fields"];
        return tile;
    };
    // A link is stored as a path, of which the last part is the tile's name: "Maze/Grid/Tile 7"
    // gives "Tile 7". Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole
    // text is used.
    auto byName = [&](const std::string& ref) { return child(grid, ref.substr(ref.rfind('/') + 1)); };
    const json* cur = nullptr;
    for (const json& t : grid["children"])
        if (fields(t)["_isStartTile"].get<bool>()) cur = &t;
    ASSERT_NE(cur, nullptr);
    // The drag follows the correct tiles from the start, a tile every 0.3 s (well inside a tile a frame).
    std::ostringstream points;
    int n = 0;
    // The walk stops at the end tile, at a tile with no correct outlet, or after 100 tiles if the
    // links run in a circle. In the last two cases the drag falls short of the end and the
    // script's check for a complete maze fails.
    for (int guard = 0; cur && guard < 100; ++guard) {
        // n puts a comma before every point but the first and also counts the points, which sets
        // the length of the drag below.
        points << (n++ ? ", " : "") << px(at(*cur, 0) + at(maze, 0), at(*cur, 1) + at(maze, 1));
        if (fields(*cur)["_isEndTile"].get<bool>()) break;
        const json* next = nullptr;
        for (const json& o : fields(*cur)["_outlets"])
            if (const json* t = byName(o["ref"]); t && fields(*t)["_isCorrectTile"].get<bool>()) next = t;
        cur = next;
    }
    // The drag lasts 0.3 seconds per tile, so 10 tiles take 3 seconds. Completion is checked
    // before the walk is captured, and the 18 seconds after that must be enough for the walker to
    // reach the end, whatever the length of the path.
    std::string script =
        std::string(kStart) + "{\"play\": \"Sequence_Maze\"}\n{\"scene\": 4}\n{\"wait\": 2}\n" +
        "{\"capture\": \"maze_start.png\"}\n{\"drag\": [" + points.str() +
        "], \"seconds\": " + std::to_string(0.3 * n) + "}\n{\"capture\": \"maze_drawn.png\"}\n" +
        "{\"expect\": {\"log\": \"MazeGenerator: maze complete\"}}\n{\"wait\": 1.5}\n" +
        "{\"capture\": \"maze_walk.png\"}\n{\"wait\": 18}\n{\"capture\": \"maze_end.png\"}\n" +
        "{\"expect\": {\"log\": \"MazeGameManager: the walk reached the end\"}}\n{\"quit\": true}\n";
    int shotsSeen = 0;
    AppRun r = runApp("", script, [&](const fs::path& d) {
        shotsSeen = shots(d, {"maze_start.png", "maze_drawn.png", "maze_walk.png", "maze_end.png"});
    });
    EXPECT_EQ(shotsSeen, 4);
    expectEnded(r, "MiniGame_Maze");
}

TEST(TemplatesRun, TheTwoLaneRoadWithLaneTapsToTheFlag) {
    std::string script = std::string(kStart) +
                         "{\"play\": \"Sequence_TwoLanes\"}\n{\"scene\": 4}\n{\"wait\": 1.5}\n" +
                         "{\"capture\": \"road_start.png\"}\n";
    // Nothing is read from the template here: the taps go to a fixed pixel, which is the world
    // point (0, 2.4). The five waits spread them over 8 seconds of the drive.
    for (int i = 0; i < 5; ++i) script += "{\"tap\": [960, 300]}\n{\"wait\": 1.6}\n";
    script +=
        "{\"capture\": \"road_driving.png\"}\n{\"wait\": 6}\n{\"capture\": \"road_flag.png\"}\n"
        "{\"expect\": {\"log\": \"DTLManager: the vehicle reached the end\"}}\n{\"wait\": 5}\n{\"quit\": "
        "true}\n";
    int n = 0;
    AppRun r = runApp("", script, [&](const fs::path& d) {
        n = shots(d, {"road_start.png", "road_driving.png", "road_flag.png"});
    });
    EXPECT_EQ(n, 3);
    expectEnded(r, "MiniGame_TwoLanes");
}

}  // namespace

namespace {

// Every template is reached from the home screen through the mini-game list's second row. After three
// activities the list asks for a rating, so each run opens at most three.
void reachFromTheList(std::initializer_list<const char*> cards) {
    // The script passes through the scenes in order, 1 for the home screen, 2 for the selection, 3
    // for the list and 4 for the game, and waits in each one before it taps.
    std::string script =
        std::string(kStart) +
        "{\"wait\": 1.5}\n{\"tap\": \"HomeCanvas/PlayButton\"}\n{\"scene\": 2}\n{\"wait\": 7.5}\n"
        "{\"tap\": \"SelectionCanvas/Row/Viewport/Content/MiniGames\"}\n{\"scene\": 3}\n{\"wait\": 2}\n";
    // Back from a game leads to the list again.
    for (const char* card : cards)
        script += std::string("{\"tap\": \"Canvas_MiniGames(Clone)/Row 2/") + card +
                  "\"}\n{\"scene\": 4}\n{\"wait\": 3}\n{\"expect\": {\"scene\": 4}}\n{\"back\": true}\n"
                  "{\"scene\": 3}\n{\"wait\": 2}\n";
    // Each card's steps end back in scene 3, so the next card can be tapped from the same list and
    // the script can quit from there.
    script += "{\"quit\": true}\n";
    AppRun r = runApp("", script);
    EXPECT_EQ(r.status, 0) << r.log.substr(r.log.size() > 3000 ? r.log.size() - 3000 : 0);
    // One start per card: fewer means that a tap missed its card, more means that a game was
    // started twice.
    EXPECT_EQ(count(r.log, "GameSequenceHandler START"), static_cast<int>(cards.size()));
}

TEST(TemplatesRun, ThePuzzlesAreReachedFromTheMiniGameList) {
    // Three cards are the limit for one run, which is why the other games have tests of their own.
    reachFromTheList({"Sequence_SlidePuzzle~3", "Sequence_JigsawParts~4", "Sequence_JigsawRandom~5"});
}

TEST(TemplatesRun, TheMazeAndTheRoadAreReachedFromTheMiniGameList) {
    reachFromTheList({"Sequence_Maze~6", "Sequence_TwoLanes~7"});
}

}  // namespace

namespace {

TEST(TemplatesRun, TheCarGameIsReachedFromTheMiniGameList) { reachFromTheList({"Sequence_Car~8"}); }

}  // namespace
