// The game scene's activity loader: the name from the hand-over fields, waiting for the catalogue,
// placing the activity, a failed load, and the way back with its rate-us check and events.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ServicesFixture.hpp"
#include "engine/assets/Catalog.hpp"
#include "engine/core/Log.hpp"
#include "engine/scene/TemplateLibrary.hpp"
#include "foundation/GameLoader.hpp"
#include "foundation/GameSequenceRateUs.hpp"
#include "foundation/HandOver.hpp"

using namespace engine;

namespace {
// Keeps each event with its parameters for checks of the content, and also notes its name in the
// list shared with the other fakes, where its place among their calls can be checked.
struct Analytics : IAnalyticsService {
    std::vector<std::string> events;
    float lastPlayTime = -1;
    void LogEvent(const std::string& e, const AnalyticsParameters& p) override {
        std::string line = e;
        // Parameters are joined in the order in which the container yields them, so the expected
        // lines below depend on play_time coming before game_name.
        for (auto& [k, v] : p) line += " " + k + "=" + v;
        events.push_back(line);
        fake::note("analytics " + e);
    }
    std::string GetTimeGroups(float seconds) override {
        lastPlayTime = seconds;
        return seconds < 60 ? "0-1 min" : "1+ min";
    }
    // The added mark shows in the logged name, which proves that the loader passed it through this
    // method.
    std::string CleanObjectName(const std::string& n) override { return n + "!"; }
};

// Counts the occasions on which the loader consults it. With asks set it requests a rating through
// the facade, just as a press that the loader's own rule answers would.
struct Counter : Component, IRateUsCounter {
    int calls = 0;
    bool asks = false;  // on its fifth occasion the counter asks for a rating
    void CheckRateUSCondition() override {
        ++calls;
        fake::note("rate-count");
        if (asks) PluginManager::Instance()->ShowRateUsDialog();
    }
};

struct MiniGameSound : Component, IMiniGameAudioHandler {
    void StopSound() override { fake::note("minigame-stop"); }
};

class Loader : public ServicesTest {
  protected:
    Analytics analytics;
    SystemBackHandler* back = nullptr;
    Counter* counter = nullptr;
    void SetUp() override {
        ServicesTest::SetUp();
        writeScenes(4);
        std::ofstream(dir / "Scenes/Game.json")
            << R"({"format": 1, "objects": [{"name": "GameLoader", "components": [{"type": "GameLoader"}]}]})";
        // The four scenes written before take build indices 0 to 3, so the game scene gets index
        // 4. The targets 2 and 3 in the tests are the selection and sub-selection lists.
        ProjectSettings::get().buildList.push_back("Scenes/Game.json");
        std::filesystem::create_directories(dir / "Templates");
        // Only this template carries the sound component; Animals has none, which lets a test tell
        // whether the sound is stopped just where there is one.
        std::ofstream(dir / "Templates/Puzzles_Sequence.json")
            << R"({"format": 1, "objects": [{"name": "Puzzles_Sequence", "components": [{"type": "MiniGameSound"}]}]})";
        std::ofstream(dir / "Templates/Animals.json") << R"({"format": 1, "objects": [{"name": "Animals"}]})";
        // The address is what the hand-over fields name, so a name without an entry here cannot be
        // loaded.
        std::ofstream(dir / "catalog.json") << R"({"format":1,"locations":[
            {"id":"Templates/Puzzles_Sequence.json","address":"Puzzles_Sequence","type":"template","labels":["GameAssets"]},
            {"id":"Templates/Animals.json","address":"Animals","type":"template","labels":["GameAssets"]}]})";
        // The catalogue is opened after its file and templates are written, and before the facade
        // comes up.
        ASSERT_TRUE(Catalog::get().open(dir.string()));
        bringUp();
        services->addComponent<fake::PopUp>();
        services->addComponent<fake::RateUs>();
        back = services->addComponent<SystemBackHandler>();
        counter = services->addComponent<Counter>();
        // Called after the handlers are added, so that the facade takes them over.
        pm->start();
        ServiceLocator::analytics = &analytics;
    }
    // Switches to the game scene and waits for the loader to finish. The scene stays covered until
    // RevealScene is called, which the tests do in the activity's place. The result may be null,
    // so callers check it first.
    GameLoader* enterGame() {
        pm->SwitchSceneAndWait(GameScenes::GameScene, true, {});
        seconds(1.5);
        auto* loader = world().findFirst<GameLoader>();
        // The 1.5 s cover the switch; up to 20 further frames are allowed for the load. The loop
        // gives up after that, so a load that hangs shows in the test's own checks and not as an
        // endless wait.
        for (int i = 0; i < 20 && loader && !loader->LoadFinished(); ++i) frames(1);
        return loader;
    }
};
}  // namespace

// Registers the type under the name used in the template's JSON, so that loading the template can
// create the component.
ENGINE_COMPONENT(MiniGameSound, "MiniGameSound") {}

TEST_F(Loader, TheChosenActivityIsPlacedUnderTheLoader) {
    SubSelectionScenePreference::GameIndex = 2;
    SubSelectionScenePreference::GameData.gamePrefabName = "Puzzles_Sequence";
    GameLoader* loader = enterGame();
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(loader->PlacedActivity(), nullptr);
    // As a child of the loader the activity belongs to the game scene and goes when that scene is
    // unloaded.
    EXPECT_EQ(loader->PlacedActivity()->transform().parent(), &loader->transform());
    EXPECT_EQ(loader->GameAssetName(), "Puzzles_Sequence");
}

TEST_F(Loader, TheWayBackLeadsToTheListItCameFrom) {
    struct Case {
        int gameIndex;
        const char* asset;
        const char* category;
        int target;
    };
    // Index 0 takes the asset name and leads back to scene 3. Index -1 stands for a category
    // without a sub-list: the category name is the asset, and the way back leads to scene 2.
    for (Case c : {Case{0, "Puzzles_Sequence", "", 3}, Case{-1, "", "Animals", 2}}) {
        SubSelectionScenePreference::GameIndex = c.gameIndex;
        SubSelectionScenePreference::GameData.gamePrefabName = c.asset;
        SelectionScenePreference::CategoryData.categoryName = c.category;
        GameLoader* loader = enterGame();
        ASSERT_NE(loader, nullptr);
        EXPECT_NE(loader->PlacedActivity(), nullptr) << c.gameIndex;
        pm->RevealScene();  // what the activity does once it has started
        seconds(1.0);
        analytics.events.clear();
        fake::clear();
        loader->OnBackButtonPressed(false);
        EXPECT_EQ(analytics.events.front(), "back_button from_screen=game_screen");
        EXPECT_EQ(analytics.events.back(), std::string("game_data play_time=0-1 min game_name=") +
                                               (c.gameIndex == -1 ? "Animals!" : "Puzzles_Sequence!"));
        // Position 0 means that stopping the sound comes before everything else noted; -1 means it
        // was not noted, as Animals has no sound component.
        EXPECT_EQ(fake::find("minigame-stop"), c.gameIndex == -1 ? -1 : 0);
        seconds(2.0);
        EXPECT_EQ(activeIndex(), c.target) << c.gameIndex;
        pm->RevealScene();
        seconds(1.0);
    }
    // Once for each of the two ways back, though both passed false.
    EXPECT_EQ(counter->calls, 2);
}

TEST_F(Loader, TheBackKeyChecksTheRateUsCount) {
    SubSelectionScenePreference::GameData.gamePrefabName = "Puzzles_Sequence";
    // The limit lies between these two: 2 is left alone, while 3 resets the counter to 0 and asks
    // for a rating.
    for (int count : {2, 3}) {
        GameLoader* loader = enterGame();
        ASSERT_NE(loader, nullptr);
        pm->RevealScene();
        seconds(1.0);
        GameSequenceHandlerStatics::rateUsCounter = count;
        fake::clear();
        bool raised = false;
        loader->OnBackPressedEvent.add([&] { raised = true; });
        // Raising the handler's event directly reaches the loader through its subscription, with
        // no key reading or page in between.
        back->OnGameBackPress.raise();
        EXPECT_TRUE(raised);
        EXPECT_EQ(GameSequenceHandlerStatics::rateUsCounter, count > 2 ? 0 : count);
        // The entry opens about half a second after the press: not yet at 0.45 s, but there at
        // 0.55 s.
        seconds(0.45);
        EXPECT_EQ(fake::find("rateus-open 0"), -1);
        seconds(0.1);
        EXPECT_EQ(fake::find("rateus-open 0") != -1, count > 2) << count;
        // Lets the switch to the list finish before the next round enters the game scene again.
        seconds(2.0);
        pm->RevealScene();  // the list screen reveals itself
        seconds(1.0);
    }
}

TEST_F(Loader, AnActivityThatCannotLoadRevealsTheSceneWithTheErrorPopUp) {
    SubSelectionScenePreference::GameData.gamePrefabName = "NoSuchGame";
    log::Capture cap;
    GameLoader* loader = enterGame();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->PlacedActivity(), nullptr);
    EXPECT_NE(fake::find("popup1"), -1);
    seconds(1.0);
    // The test never calls RevealScene, so the key being allowed again shows that the loader
    // revealed the scene itself after the failed load.
    EXPECT_TRUE(SystemBackHandler::AllowSystemBackPress);
    EXPECT_TRUE(cap.contains(LogLevel::Error, "NoSuchGame"));
}

TEST_F(Loader, EnablingTwiceSubscribesOnce) {
    SubSelectionScenePreference::GameData.gamePrefabName = "Puzzles_Sequence";
    GameLoader* loader = enterGame();
    ASSERT_NE(loader, nullptr);
    // Taken while the loader is enabled, so its own subscription is included. If disabling did not
    // remove it, two off-and-on cycles would leave the count 2 higher.
    size_t before = back->OnGameBackPress.listenerCount();
    loader->object().setActive(false);
    loader->object().setActive(true);
    loader->object().setActive(false);
    loader->object().setActive(true);
    EXPECT_EQ(back->OnGameBackPress.listenerCount(), before);
}

// The back-key rule and the counter both ask for a rating; one press opens one entry.
TEST_F(Loader, OneBackPressOpensAtMostOneRateUsEntry) {
    struct Case {
        int sequenceCount;  // rateUsCounter when the back key is pressed
        int counterChecks;
    };
    SubSelectionScenePreference::GameData.gamePrefabName = "Puzzles_Sequence";
    counter->asks = true;
    // At 3 the loader's own rule asks and the counter must not be consulted; at 2 the rule stays
    // quiet, and the counter is consulted once and asks itself. Both paths lead to the same single
    // entry.
    for (Case c : {Case{3, 0}, Case{2, 1}}) {
        GameLoader* loader = enterGame();
        ASSERT_NE(loader, nullptr);
        pm->RevealScene();
        seconds(1.0);
        GameSequenceHandlerStatics::rateUsCounter = c.sequenceCount;
        // The counter sits on the services object and survives the scene change, so its calls from
        // the round before must be cleared.
        counter->calls = 0;
        fake::clear();
        back->OnGameBackPress.raise();
        // Long enough for the entry that opens half a second after the press, so that a second one
        // would be counted too.
        seconds(1.0);
        EXPECT_EQ(std::count(fake::events().begin(), fake::events().end(), "rateus-open 0"), 1)
            << c.sequenceCount;
        EXPECT_EQ(counter->calls, c.counterChecks) << c.sequenceCount;
        seconds(1.5);
        pm->RevealScene();
        seconds(1.0);
    }
}

// What an activity loaded goes with the game scene: the lent template and the catalogue handle.
TEST_F(Loader, LeavingTheGameSceneReleasesTheActivityTemplate) {
    SubSelectionScenePreference::GameIndex = 0;
    SubSelectionScenePreference::GameData.gamePrefabName = "Puzzles_Sequence";
    // Compared with a baseline rather than with 0, since other assets may already be live.
    const size_t liveBefore = Catalog::get().liveAssetCount();
    // The second entry shows that the release leaves the activity loadable again and that handles
    // do not pile up from visit to visit.
    for (int entry = 0; entry < 2; ++entry) {
        GameLoader* loader = enterGame();
        ASSERT_NE(loader, nullptr);
        ASSERT_NE(loader->PlacedActivity(), nullptr);
        // The library keeps the template under the catalogue address with a catalog: prefix.
        EXPECT_TRUE(TemplateLibrary::get().contains("catalog:Puzzles_Sequence"));
        EXPECT_EQ(Catalog::get().liveAssetCount(), liveBefore + 1);
        pm->RevealScene();
        seconds(1.0);
        loader->OnBackButtonPressed(false);
        seconds(2.0);
        ASSERT_EQ(activeIndex(), 3);
        EXPECT_FALSE(TemplateLibrary::get().contains("catalog:Puzzles_Sequence")) << entry;
        EXPECT_EQ(Catalog::get().liveAssetCount(), liveBefore) << entry;
        pm->RevealScene();
        seconds(1.0);
    }
}

// The way back runs its steps in one frame, in order, with the activity still in place for the
// listeners; the play time counts from the activity's placement, not from the start of the app.
TEST_F(Loader, TheWayBackRunsInOneFrameAndTimesThePlayFromPlacement) {
    SubSelectionScenePreference::GameIndex = 1;
    SubSelectionScenePreference::GameData.gamePrefabName = "Puzzles_Sequence";
    seconds(70);  // past the first minute: a play time counted from the app's start lands in "1+ min"
    pm->SwitchSceneAndWait(GameScenes::GameScene, true, {});
    GameLoader* loader = nullptr;
    // Polls frame by frame instead of using enterGame, whose fixed 1.5 s wait would blur the
    // moment of placement. The loader is looked up again each time, because it exists only once
    // the scene has loaded.
    for (int i = 0; i < 300 && !(loader && loader->PlacedActivity()); ++i) {
        frames(1);
        loader = world().findFirst<GameLoader>();
    }
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(loader->PlacedActivity(), nullptr);
    const float placed = now();
    pm->RevealScene();
    seconds(10);
    bool activityThere = false;
    // The two notifications run at different points: OnBackPressed right after the sound stops,
    // before touch is blocked, and OnBackPressedEvent as the last step.
    loader->OnBackPressed.addListener([&] {
        fake::note("on-back");
        activityThere = loader->PlacedActivity() != nullptr;
    });
    loader->OnBackPressedEvent.add([&] { fake::note("back-event"); });
    fake::clear();
    const float pressed = now();
    loader->OnBackButtonPressed(true);
    EXPECT_EQ(fake::events(),
              (std::vector<std::string>{"minigame-stop", "on-back", "block", "analytics back_button",
                                        "analytics game_data", "rate-count", "back-event"}));
    // Equal times prove that no step was put off to a later frame.
    for (float t : fake::times()) EXPECT_EQ(t, pressed);
    EXPECT_TRUE(activityThere);
    // One frame at 60 per second is allowed, since the loader may take its start time a frame away
    // from the poll above. About 10 s have been played, while the app has run for more than 80.
    EXPECT_NEAR(analytics.lastPlayTime, pressed - placed, 1.f / 60.f);
    EXPECT_EQ(analytics.events[1], "game_data play_time=0-1 min game_name=Puzzles_Sequence!");
}
