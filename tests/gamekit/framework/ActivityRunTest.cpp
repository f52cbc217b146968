// The app played headless with the content pack: the ordered first-steps activity from start to
// end and out with the back key, and the endless activity for four games.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// What is left of one run of the app after its folder has been deleted.
struct AppResult {
    // The exit code, or -1 when the command did not exit normally.
    int status;
    std::string log;
    std::string events;  // the analytics event log, when the analytics service wrote one
};

// Runs the app as a separate process on the given script, one JSON command per line, and waits for
// it to end. Log, data and captures go to a folder of this run, which is removed once its files
// are read, so a failing test has to print what it needs from the result.
AppResult runScript(const std::string& script) {
    // The process id keeps parallel test programs apart and the counter keeps the runs within one
    // program apart.
    static int n = 0;
    const fs::path dir = fs::temp_directory_path() /
                         ("minigame_run_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    // A process id can come round again, so leftovers from an earlier run are cleared first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete on disk before the app starts.
    std::ofstream(dir / "script.jsonl") << script;
    const std::string cmd = std::string(ENGINE_BIN_DIR) + "/coloring_app --headless --data-dir " +
                            (dir / "data").string() + " --content " + ENGINE_TEST_CONTENT_DIR +
                            " --log-level info --script " + (dir / "script.jsonl").string() +
                            " --capture-dir " + (dir / "shots").string() + " > " +
                            (dir / "log.txt").string() + " 2>&1";
    const int raw = std::system(cmd.c_str());
    // A file that does not exist reads as an empty string, which is what events holds when no
    // event log was written.
    auto read = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    AppResult r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(dir / "log.txt"),
                read(dir / "data/analytics/events.jsonl")};
    fs::remove_all(dir);
    return r;
}

// Positions of the texts in order, each searched after the previous; npos when one is missing.
bool inOrder(const std::string& text, const std::vector<std::string>& parts) {
    size_t at = 0;
    for (const std::string& p : parts) {
        at = text.find(p, at);
        if (at == std::string::npos) return false;
        // Moving past the match makes repeated entries need separate matches: two "Game Ended: "
        // entries in a row are satisfied only by two such lines.
        at += p.size();
    }
    return true;
}

// Counts matches that do not overlap. The part must not be empty, since the search advances by its
// length.
int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Builds the script line that taps an object by its path. Tapping Star1 in MiniGame_TapStar gives
// the path GameLoader/Sequence_FirstSteps(Clone)/MiniGame_TapStar(Clone)/Canvas/Star1, so it fits
// this one sequence only.
std::string tap(const std::string& game, const std::string& object) {
    return R"({"tap": "GameLoader/Sequence_FirstSteps(Clone)/)" + game + "(Clone)/Canvas/" + object + "\"}\n";
}
}  // namespace

// One script plays the three games in their fixed order, three taps each, and leaves with the back
// key. Expectations inside the script make the app's exit status fail; the order and the number of
// lines are checked afterwards on the captured log and events.
TEST(ActivityRun, TheFirstStepsSequencePlaysToItsEndAndLeavesWithTheBackKey) {
    std::string s = "{\"scene\": 1}\n{\"play\": \"Sequence_FirstSteps\"}\n{\"wait\": 3}\n";
    s += "{\"expect\": {\"log\": \"Stop Loading Called\"}}\n";
    for (const char* star : {"Star1", "Star2", "Star3"})
        s += tap("MiniGame_TapStar", star) + "{\"wait\": 0.4}\n";
    // The long wait covers the end of this game and the change to the next, whose objects must
    // exist before they are tapped by path.
    s += "{\"wait\": 8}\n";
    for (const char* b : {"Balloon1", "Balloon2", "Balloon3"})
        s += tap("MiniGame_PopBalloons", b) + "{\"wait\": 0.4}\n";
    s += "{\"wait\": 8}\n";
    for (int i = 0; i < 3; ++i) s += tap("MiniGame_BigButton", "BigButton") + "{\"wait\": 0.4}\n";
    s += "{\"wait\": 7}\n{\"expect\": {\"log\": \"Sequence Over\"}}\n";
    // The events' debug lines (the stderr log holds info lines and above).
    const std::string ev = "EV_EventName::";
    // These are checked by the script inside the app, because the captured log is limited to info
    // level and does not hold them.
    std::vector<std::string> expected;
    for (const char* g : {"MiniGame_TapStar", "MiniGame_PopBalloons", "MiniGame_BigButton"})
        expected.push_back(ev + "mini_game_completed::Parameter::game_name::Value::" + g);
    // The text stops before the value, since the time taken depends on the run.
    expected.push_back(ev + "mini_game_completed::Parameter::time_taken::Value::");
    expected.push_back(ev + "game_sequence_completed::Parameter::sequence_name::Value::Sequence_FirstSteps");
    for (const std::string& e : expected) s += "{\"expect\": {\"log\": \"" + e + "\"}}\n";
    s += "{\"back\": true}\n{\"wait\": 3}\n{\"expect\": {\"scene\": 3}}\n";
    s += "{\"expect\": {\"log\": \"" + ev + "back_button\"}}\n";
    s += "{\"expect\": {\"log\": \"" + ev +
         "game_data::Parameter::game_name::Value::Sequence_FirstSteps\"}}\n";
    s += "{\"quit\": true}\n";
    AppResult r = runScript(s);
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_TRUE(inOrder(r.log, {"Stop Loading Called", "Game Ended: MiniGame_TapStar(Clone)",
                                "Playing confetti", "Game Ended: MiniGame_PopBalloons(Clone)",
                                "Game Ended: MiniGame_BigButton(Clone)", "Sequence Over", "CHECK RATE US"}))
        << r.log;
    // One for each of the three games; inOrder alone would let extra ones through.
    EXPECT_EQ(occurrences(r.log, "Playing confetti"), 3);
    // The ads service was asked for an interstitial behind each cover and on the way out.
    EXPECT_EQ(occurrences(r.log, "INTERSTITIAL ADS LOADED===============>>1"), 3);
    // The analytics service's event log: the games in order with labels and cleaned names.
    EXPECT_NE(r.events.find(
                  R"("time_taken","string":"0-5 seconds"},{"name":"game_name","string":"MiniGame_TapStar")"),
              std::string::npos)
        << r.events;
    {
        EXPECT_TRUE(inOrder(r.events, {"mini_game_completed", "MiniGame_TapStar", "mini_game_completed",
                                       "MiniGame_PopBalloons", "mini_game_completed", "MiniGame_BigButton",
                                       "game_sequence_completed", "back_button", "game_data"}))
            << r.events;
        // The log names the spawned objects with their suffix, while the event log must carry the
        // plain game names.
        EXPECT_EQ(r.events.find("(Clone)"), std::string::npos);
    }
}

// The script cannot know which game is up, so it taps screen positions and not object paths. Every
// round sends the same five taps, enough to finish whichever game is showing.
TEST(ActivityRun, TheEndlessActivityPlaysFourGamesWithConfettiByItsRule) {
    // The same taps finish either game: the star's three places, then the big button twice more.
    std::string round;
    for (const char* p : {"[460, 540]", "[960, 380]", "[1460, 600]", "[960, 560]", "[960, 560]"})
        round += std::string("{\"tap\": ") + p + "}\n{\"wait\": 0.3}\n";
    std::string s = "{\"scene\": 1}\n{\"play\": \"Sequence_Endless\", \"direct\": true}\n{\"wait\": 7}\n";
    s += "{\"expect\": {\"log\": \"Starting activity sequence\"}}\n";
    // Each pass plays one game, and the 7.5 s leave room for its ending, any confetti and the next
    // load.
    for (int i = 0; i < 4; ++i) s += round + "{\"wait\": 7.5}\n";
    // Started directly, this activity goes back to scene 2.
    s += "{\"back\": true}\n{\"wait\": 3}\n{\"expect\": {\"scene\": 2}}\n{\"quit\": true}\n";
    AppResult r = runScript(s);
    ASSERT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(occurrences(r.log, "Game Ended: "), 4) << r.log;
    // One load for the first game and one after each of the four that were finished, so a fifth
    // game is already up when the back key is pressed.
    EXPECT_EQ(occurrences(r.log, "Loading next mini game"), 5);
    // Before the first game, after the second and after the third; not after the first or fourth.
    EXPECT_TRUE(inOrder(
        r.log,
        {"Playing confetti after 0 games", "Game Ended: ", "Game Ended: ", "Playing confetti after 2 games",
         "Game Ended: ", "Playing confetti after 3 games", "Game Ended: ", "CHECK RATE US"}))
        << r.log;
    // Together with the ordered check above, this rules out confetti after the first or the fourth
    // game.
    EXPECT_EQ(occurrences(r.log, "Playing confetti"), 3);
}

// Each case is a line that the script runner must reject or find unmet. The quit line after it
// would end the run with status 0 if the bad line were passed over, so status 1 shows that the
// script stopped there.
TEST(ActivityRun, BadPlayAndLogLinesFailTheScriptClearly) {
    struct Case {
        const char* line;
        const char* message;
    };
    for (Case c :
         {Case{R"({"play": ""})", "play needs the activity's name as a non-empty string"},
          Case{R"({"play": 4})", "play needs the activity's name as a non-empty string"},
          Case{R"({"expect": {"log": "a line nobody writes"}})", "expected a log line containing"}}) {
        AppResult r = runScript(std::string("{\"wait\": 1}\n") + c.line + "\n{\"quit\": true}\n");
        EXPECT_EQ(r.status, 1) << c.line;
        // The status alone could come from another failure, so the message has to match as well.
        EXPECT_NE(r.log.find(c.message), std::string::npos) << r.log;
    }
}

// The first game is random, so the script checks only what holds for any choice: loading stops and
// scene 4 is the current one.
TEST(ActivityRun, TheGroupedActivityRevealsARandomFirstGame) {
    AppResult r = runScript(
        "{\"scene\": 1}\n{\"play\": \"Sequence_GroupedRandom\", \"direct\": true}\n{\"wait\": 3}\n"
        "{\"expect\": {\"log\": \"Stop Loading Called\"}}\n{\"expect\": {\"scene\": 4}}\n{\"quit\": true}\n");
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_EQ(r.log.find("going back"), std::string::npos) << r.log;
}
