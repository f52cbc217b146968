// The ordered sequence: the advance between games in its exact order, the end of the sequence,
// refused advances, failures that lead back out, random groups and chaining to the next sequence.
#include "FrameworkFixture.hpp"

using namespace engine;

namespace {
// n counts from zero, so 1 asks for the second occurrence. The counter moves on only when the text
// matches, because the right side of && is skipped otherwise. With fewer occurrences than asked
// for, the result is -1.
float timeOfNth(const std::string& what, int n) {
    int seen = 0;
    for (size_t i = 0; i < fake::events().size(); ++i)
        if (fake::events()[i] == what && seen++ == n) return fake::times()[i];
    return -1;
}
// Returns the position of the first exact match at or after from, or -1 when there is none.
// Positions follow the order in which the events were recorded.
int indexOf(const std::string& what, int from = 0) {
    for (size_t i = static_cast<size_t>(from); i < fake::events().size(); ++i)
        if (fake::events()[i] == what) return static_cast<int>(i);
    return -1;
}

class OrderedSequence : public FrameworkTest {
  protected:
    // Plays an activity and waits for its sequence to replace the earlier one, if any. It returns
    // null when no sequence is present after the wait, so callers that use the result have to
    // check it. The victory clip is set here, before a game can end.
    GameSequenceHandler* start(const std::string& activity) {
        Ref<GameSequenceHandler> old(sequence());
        play(activity);
        stepUntil([&] { return sequence() != nullptr && sequence() != old.get(); });
        GameSequenceHandler* s = sequence();
        if (s) s->victorySoundClip.asset = victoryClip;
        return s;
    }
};
}  // namespace

TEST_F(OrderedSequence, EveryAdvanceRunsConfettiCoverAdUnloadLoadRevealInit) {
    struct Case {
        int games;
        bool confetti;
    };
    const char* names[] = {"GameA", "GameB", "GameC"};
    // Two sets of the same three games are made, one with confetti and one without. The "Plain"
    // prefix keeps their names apart, so that both sets of sequences can exist side by side.
    for (bool confetti : {true, false})
        for (const char* n : names) addGame(std::string(confetti ? "" : "Plain") + n, confetti);
    addSequence("SeqOne", {"GameA"});
    addSequence("SeqTwo", {"GameA", "GameB"});
    addSequence("SeqThree", {"GameA", "GameB", "GameC"});
    addSequence("PlainSeqOne", {"PlainGameA"});
    addSequence("PlainSeqTwo", {"PlainGameA", "PlainGameB"});
    addSequence("PlainSeqThree", {"PlainGameA", "PlainGameB", "PlainGameC"});
    const char* seqs[] = {"SeqOne", "SeqTwo", "SeqThree"};
    for (Case c :
         {Case{1, true}, Case{2, true}, Case{3, true}, Case{1, false}, Case{2, false}, Case{3, false}}) {
        SCOPED_TRACE(testing::Message() << c.games << " games, confetti " << c.confetti);
        const std::string prefix = c.confetti ? "" : "Plain";
        log::Capture cap;
        fake::clear();
        analytics.events.clear();
        // Starting from 5 makes both later changes visible: the first game must raise the counter
        // to 6, and the end of the sequence must put it back to 0.
        GameSequenceHandlerStatics::rateUsCounter = 5;
        GameSequenceHandler* seq = start(prefix + seqs[c.games - 1]);
        ASSERT_NE(seq, nullptr);
        for (int g = 0; g < c.games; ++g) {
            const std::string name = prefix + names[g];
            MiniGame* game = waitForInit(name);
            ASSERT_NE(game, nullptr);
            ASSERT_EQ(MiniGame::CleanObjectName(game->object().name()), name);
            if (g == 0) {
                // The first game: only the reveal, then InitGame, then the counter.
                EXPECT_EQ(count("interstitial"), 0);
                EXPECT_EQ(count("sound victory"), 0);
                EXPECT_EQ(GameSequenceHandlerStatics::rateUsCounter, 6);
            }
            EXPECT_LT(indexOf("unblock"), indexOf("init " + name)) << "init only after the reveal";
            // Events are dropped before each advance, so the block, unblock and sound entries
            // found below belong to this advance and not to the way into the scene.
            fake::clear();
            game->EndGame();
            const float ended = now();
            // Two things can end the wait. After a middle game it is the next game's init; after
            // the last one the "-" stands in for a name that no game has, so only the "Sequence
            // Over" log line can end it.
            stepUntil(
                [&] {
                    return count("init " + (g + 1 < c.games ? prefix + names[g + 1] : "-")) > 0 ||
                           cap.contains("Sequence Over");
                },
                15);
            const auto& ev = fake::events();
            if (c.confetti) {
                EXPECT_FLOAT_EQ(fake::timeOf("sound victory"), ended);
                EXPECT_TRUE(seq->victoryAnimator && seq->victoryAnimator->isPlaying("Victory"));
            } else {
                // Without confetti there is no victory sound either, even though start has set a
                // clip.
                EXPECT_EQ(count("sound victory"), 0);
            }
            if (g + 1 == c.games) {
                // The end: no cover, no ad; the last game stays and the counter is 0.
                EXPECT_TRUE(cap.contains("Sequence Over"));
                EXPECT_EQ(count("block"), 0);
                EXPECT_EQ(count("interstitial"), 0);
                EXPECT_EQ(count("destroyed"), 0);
                // The last game is still the current one after the end, because nothing replaces
                // it.
                EXPECT_EQ(seq->CurrentGame(), game);
                EXPECT_EQ(GameSequenceHandlerStatics::rateUsCounter, 0);
                EXPECT_EQ(analytics.count("game_sequence_completed"), 1);
                break;
            }
            const float cover = fake::timeOf("block");
            // With confetti the cover waits five seconds after the end of the game; without it the
            // cover comes at once. The ad follows half a second after the cover in both cases.
            EXPECT_NEAR(cover - ended, c.confetti ? 5.0f : 0.f, 0.02f);
            EXPECT_NEAR(fake::timeOf("interstitial") - cover, 0.5f, 0.02f);
            // In order: cover, ad, unload, audio stopped, destroyed, then the next game's reveal.
            std::vector<std::string> want = {"block",
                                             "interstitial",
                                             "unload " + prefix + names[g],
                                             "sounds-stop",
                                             "destroyed " + prefix + names[g],
                                             "unblock",
                                             "init " + prefix + names[g + 1]};
            // Keeps the first occurrence of each wanted event, in recorded order, and skips the
            // rest. Unrelated events such as "sound victory", or a second "sounds-stop", therefore
            // do not disturb the comparison, but a missing or misplaced step does.
            std::vector<std::string> got;
            for (auto& e : ev)
                if (std::find(want.begin(), want.end(), e) != want.end() &&
                    std::find(got.begin(), got.end(), e) == got.end())
                    got.push_back(e);
            EXPECT_EQ(got, want);
        }
        // Every later advance is refused.
        cap.clear();
        // The sequence is already over here, yet a skip is answered with the same message as one
        // that comes during an advance. The log was cleared just before, so the message must come
        // from this call.
        seq->SkipCurrentGame();
        EXPECT_TRUE(cap.contains("Next Game is already loading"));
        pm->RevealScene();
        seconds(1.0);
    }
}

TEST_F(OrderedSequence, InterstitialsAreOneFewerThanGamesEachInsideACover) {
    addGame("GameA", false);
    addGame("GameB", false);
    addGame("GameC", false);
    addSequence("SeqThree", {"GameA", "GameB", "GameC"});
    start("SeqThree");
    for (const char* n : {"GameA", "GameB", "GameC"}) {
        MiniGame* g = waitForInit(n);
        ASSERT_NE(g, nullptr) << n;
        // Each game is ended as soon as it has started. The third call ends the sequence and adds
        // no ad, which gives two ads for three games.
        g->EndGame();
    }
    seconds(2.0);
    EXPECT_EQ(count("interstitial"), 2);
    // Ad 0 has to lie between block 1 and unblock 1, and ad 1 between block 2 and unblock 2. The
    // offset of one skips the cover used to enter the scene.
    for (int i = 0; i < 2; ++i) {
        const float ad = timeOfNth("interstitial", i);
        EXPECT_LT(timeOfNth("block", i + 1), ad);  // the first block is the switch into the scene
        EXPECT_GT(timeOfNth("unblock", i + 1), ad);
    }
}

TEST_F(OrderedSequence, ASecondEndGameDuringAnAdvanceIsRefused) {
    addGame("GameA");
    addGame("GameB");
    addSequence("SeqTwo", {"GameA", "GameB"});
    start("SeqTwo");
    MiniGame* g = waitForInit("GameA");
    ASSERT_NE(g, nullptr);
    log::Capture cap;
    g->EndGame();
    // One second is well inside the five-second confetti wait, so the first advance is still under
    // way when the second call arrives.
    seconds(1.0);
    g->EndGame();
    EXPECT_TRUE(cap.contains("Next Game is already loading"));
    waitForInit("GameB");
    // Eight more seconds are enough for a wrongly accepted second advance to get through its
    // confetti, cover and ad, so it would show up in the counts below.
    seconds(8.0);
    EXPECT_EQ(count("init GameB"), 1);
    EXPECT_EQ(count("interstitial"), 1);
    // The index is already 2 while the second game is on screen: it stands one past the zero-based
    // position of the current game.
    EXPECT_EQ(sequence()->CurrentGameIndex(), 2);
}

TEST_F(OrderedSequence, FailuresGoBackWithoutTheClickSoundAndReachTheListScene) {
    addGame("GameA");
    addTemplate("NotAGame", R"({"name": "NotAGame"})");
    struct Case {
        const char* name;
        std::string fields;
        const char* logged;
    };
    addSequence("BlankSeq", {" "});
    addSequence("EmptySeq", {""});
    addSequence("UnknownSeq", {"NoSuchThing"});
    addSequence("NoGameSeq", {"NotAGame"});
    // The ordinary list names a valid game, but random mode reads the groups instead, and with no
    // groups the first step has nothing to index.
    addSequence("PastSeq", {"GameA"}, R"(, "haveRandomGame": true, "_miniGameGroupAddresses": [])");
    // Here the group exists but has no members, which is reported differently from a missing
    // group.
    addSequence("EmptyGroupSeq", {},
                R"(, "haveRandomGame": true, "_miniGameGroupAddresses": [{"miniGamesGroup": []}])");
    const Case cases[] = {{"BlankSeq", "", "miniGameAddresses[0] is blank"},
                          {"EmptySeq", "", "miniGameAddresses[0] is blank"},
                          {"UnknownSeq", "", "no mini-game \"NoSuchThing\""},
                          {"NoGameSeq", "", "has no MiniGame at its root"},
                          {"PastSeq", "", "_miniGameGroupAddresses[0] does not exist"},
                          {"EmptyGroupSeq", "", "_miniGameGroupAddresses[0] is an empty group"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log::Capture cap;
        fake::clear();
        play(c.name);
        // The game scene has to be seen first. From the second case on, the list scene is already
        // active when play is called, so waiting for index 3 alone could succeed before anything
        // had happened.
        stepUntil([&] { return activeIndex() == 4; }, 10);
        stepUntil([&] { return activeIndex() == 3; }, 10);
        EXPECT_EQ(activeIndex(), 3);
        EXPECT_TRUE(cap.contains(c.logged));
        EXPECT_EQ(count("sound click"), 0);
        EXPECT_EQ(count("init"), 0);
        EXPECT_EQ(count("unblock"), 0) << "the screen stays covered on the way out";
        // The failed way out leaves the screen covered, so it is revealed here before the next
        // case begins.
        pm->RevealScene();
        seconds(1.0);
    }
}

TEST_F(OrderedSequence, AnObjectWithoutMiniGameStaysUntilTheSceneChanges) {
    addTemplate("NotAGame", R"({"name": "NotAGame"})");
    addSequence("NoGameSeq", {"NotAGame"});
    play("NoGameSeq");
    // One child is not enough: the wait lasts until the sequence has more than one, so that the
    // created object can be among them.
    stepUntil([&] {
        return sequence() && !sequence()->transform().children().empty() &&
               sequence()->transform().children().size() > 1;
    });
    ASSERT_NE(sequence(), nullptr);
    bool found = false;
    for (Transform* t : sequence()->transform().children())
        if (t->object().name() == "NotAGame(Clone)") found = true;
    EXPECT_TRUE(found);
    // The object is there but is not accepted as a game, so the current game stays null.
    EXPECT_EQ(sequence()->CurrentGame(), nullptr);
}

TEST_F(OrderedSequence, RandomModePicksEachStepFromItsOwnGroupTheSameUnderOneSeed) {
    addGame("GameA", false);
    addGame("GameB", false);
    addGame("GameC", false);
    addGame("GameD", false);
    addSequence("RandomSeq", {},
                R"(, "haveRandomGame": true, "_miniGameGroupAddresses": [
                    {"miniGamesGroup": ["GameA", "GameB"]}, {"miniGamesGroup": ["GameC"]},
                    {"miniGamesGroup": ["GameD", "GameA"]}])");
    std::vector<std::vector<std::string>> runs;
    for (int run = 0; run < 2; ++run) {
        // The seed is set again before each run, so both runs draw from the same start and must
        // pick the same games.
        engine::Random::setSeed(77);
        fake::clear();
        play("RandomSeq");
        std::vector<std::string> picks;
        for (int step = 0; step < 3; ++step) {
            // The count is taken before the wait, so that the init of this step ends it and not
            // one from an earlier step.
            const int before = count("init");
            stepUntil([&] { return count("init") > before; });
            ASSERT_NE(current(), nullptr);
            picks.push_back(MiniGame::CleanObjectName(current()->object().name()));
            // Ending the game right after noting its name moves the sequence on to the next group.
            current()->EndGame();
        }
        // Step 0 may only give a member of the first group and step 2 one of the third. GameA is
        // in both groups, so it may turn up twice in a run.
        EXPECT_TRUE(picks[0] == "GameA" || picks[0] == "GameB");
        EXPECT_EQ(picks[1], "GameC");  // a group of one always yields its member
        EXPECT_TRUE(picks[2] == "GameD" || picks[2] == "GameA");
        runs.push_back(picks);
        seconds(1.0);
        // Leaving for another scene ends the first run, so the second one starts with a fresh
        // sequence.
        pm->SwitchScene(0);
        seconds(3.0);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(OrderedSequence, LoadNextSequenceWritesTheHandOverAndReloadsTheGameScene) {
    addGame("GameA");
    addGame("GameB");
    addSequence("SeqOne", {"GameA"});
    addSequence("SeqNext", {"GameB"});
    // The index decides where the next name is written: with -1 it goes to the category data, with
    // 0 to the sub-selection data.
    for (int index : {0, -1}) {
        SCOPED_TRACE(index);
        // Both fields are emptied so that a name left by an earlier round cannot satisfy the
        // check.
        SubSelectionScenePreference::GameData.gamePrefabName = "";
        SelectionScenePreference::CategoryData.categoryName = "";
        play("SeqOne", index);
        waitForInit("GameA");
        log::Capture cap;
        sequence()->LoadNextSequence("SeqNext");
        EXPECT_TRUE(cap.contains("GAME_INDEX "));
        EXPECT_EQ(index == -1 ? SelectionScenePreference::CategoryData.categoryName
                              : SubSelectionScenePreference::GameData.gamePrefabName,
                  "SeqNext");
        // GameB belongs only to SeqNext, so its init shows that the new sequence was really
        // loaded.
        waitForInit("GameB");
        EXPECT_EQ(activeIndex(), 4);
        ASSERT_NE(loader(), nullptr);
        EXPECT_EQ(loader()->GameAssetName(), "SeqNext");
        ASSERT_NE(current(), nullptr);
        EXPECT_EQ(MiniGame::CleanObjectName(current()->object().name()), "GameB");
    }
}

TEST_F(OrderedSequence, TheBackKeyFromTheSecondGameStopsAudioRaisesItsBackThenSwitches) {
    addGame("GameA", false);
    addGame("GameB", false);
    addSequence("SeqTwo", {"GameA", "GameB"});
    start("SeqTwo");
    waitForInit("GameA")->EndGame();
    waitForInit("GameB");
    seconds(1.0);
    // The ad between the two games is dropped here, so the single interstitial counted at the end
    // is the one from leaving.
    fake::clear();
    loader()->OnBackButtonPressed();
    // GameA was replaced by the advance, so it must not hear the back event.
    EXPECT_EQ(count("back GameA"), 0);
    // The positions are taken straight after the key press, before time moves on, so all three
    // events must already have been recorded by the call itself.
    const int stop = indexOf("sounds-stop"), back = indexOf("back GameB"), click = indexOf("sound click");
    EXPECT_NE(stop, -1);
    EXPECT_LT(stop, back);
    EXPECT_LT(click, back);  // the back event is raised last
    stepUntil([&] { return activeIndex() == 3; }, 5);
    EXPECT_EQ(activeIndex(), 3);
    EXPECT_EQ(count("interstitial"), 1);  // the one behind the way out
}
