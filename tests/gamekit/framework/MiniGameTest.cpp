// The mini-game component: its two label tables, the completion event, the banner rule, the
// sequence found while it is created, and the game-level back event.
#include "FrameworkFixture.hpp"

using namespace engine;

namespace {
// Records the sequence it sees while its creation hook runs (templates derive like this).
class DerivedGame : public MiniGame {
  public:
    // The flag is static so that the test can read it without reaching the game object. It keeps
    // its value between runs, so it has to be set back to false before the sequence is played.
    static inline bool sawSequence = false;
    void OnCreated() override {
        MiniGame::OnCreated();
        // The base hook has to run first, because this line records whether the handler is already
        // set by the time that hook returns. Reading it before the base call would not test the
        // lookup.
        sawSequence = static_cast<bool>(gameSequenceHandler);
    }
};
}  // namespace

// The string is the type name by which the template JSON in the creation test below asks for this
// component.
ENGINE_COMPONENT(DerivedGame, "DerivedGame") { t.base<MiniGame>(); }

TEST(MiniGameLabels, TheCompletionEventHasFiveSecondBuckets) {
    struct Case {
        float t;
        const char* label;
    };
    // Each lower bound belongs to its own bucket: 4.99 is still "0-5 seconds", while exactly 5 is
    // already "6-10 seconds". The five-second steps stop at 45, where one bucket covers the next
    // fifteen seconds, and from 60 on there is a single open-ended label.
    for (Case c : {Case{0, "0-5 seconds"}, Case{4.99f, "0-5 seconds"}, Case{5, "6-10 seconds"},
                   Case{14.9f, "11-15 seconds"}, Case{44.9f, "41-45 seconds"}, Case{45, "46-60 seconds"},
                   Case{59.99f, "46-60 seconds"}, Case{60, "1+ minute"}, Case{600, "1+ minute"}})
        EXPECT_EQ(MiniGame::GetTimeGroups(c.t), c.label) << c.t;
}

TEST(MiniGameLabels, CleaningRemovesPrefabCloneAndSlashes) {
    EXPECT_EQ(MiniGame::CleanObjectName("TapStar(Clone)"), "TapStar");
    // Only the slash itself goes, not the folder in front of it, so "Games/TapStar.prefab" keeps
    // "Games" joined to the name.
    EXPECT_EQ(MiniGame::CleanObjectName("Games/TapStar.prefab"), "GamesTapStar");
    // Every "(Clone)" is removed, not just the last one.
    EXPECT_EQ(MiniGame::CleanObjectName("a(Clone)(Clone)"), "a");
}

class MiniGameTest : public FrameworkTest {};

TEST_F(MiniGameTest, EndGameLogsRaisesCompleteThenSendsTheEventWithCleanedName) {
    addGame("GameA");
    addGame("GameB");
    addSequence("SeqTwo", {"GameA", "GameB"});
    play("SeqTwo");
    MiniGame* g = waitForInit("GameA");
    ASSERT_NE(g, nullptr);
    // Seven seconds of play put the time in the "6-10 seconds" bucket expected below.
    seconds(7.0);
    log::Capture cap;
    // Both records are emptied after the play time, so index 0 is the first thing EndGame itself
    // causes.
    fake::clear();
    analytics.events.clear();
    g->EndGame();
    // The log line keeps the raw object name with "(Clone)", while the raised and sent events
    // carry the cleaned one.
    EXPECT_TRUE(cap.contains(LogLevel::Info, "Game Ended: GameA(Clone)"));
    // At least two rather than exactly two, since ending a game also starts the sequence's
    // advance, which can add events of its own. The assertion also guards the two index reads that
    // follow.
    ASSERT_GE(fake::events().size(), 2u);
    EXPECT_EQ(fake::events()[0], "complete GameA");
    EXPECT_EQ(fake::events()[1], "event mini_game_completed");
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0], "mini_game_completed time_taken=6-10 seconds game_name=GameA");
    EXPECT_TRUE(cap.contains(
        LogLevel::Debug, "EV_EventName::mini_game_completed::Parameter::time_taken::Value::6-10 seconds"));
}

TEST_F(MiniGameTest, EndGameWithADelayWaitsScaledTime) {
    addGame("GameA");
    addSequence("SeqOne", {"GameA"});
    play("SeqOne");
    MiniGame* g = waitForInit("GameA");
    ASSERT_NE(g, nullptr);
    fake::clear();
    g->EndGame(1.0f);
    // The two waits bracket the one-second delay: at 0.95 nothing may have been raised, and at
    // 1.05 the completion must have been.
    seconds(0.95);
    EXPECT_EQ(count("complete"), 0);
    seconds(0.1);
    EXPECT_EQ(count("complete GameA"), 1);
}

TEST_F(MiniGameTest, TheBannerFollowsTheAdsSwitchAndTheGamesSetting) {
    struct Case {
        bool adsService, adsOff, showBanner;
        const char* expected;  // "" when nothing happens
    };
    // The rows show which input wins. Without the service nothing happens, a switched-off service
    // hides the banner even for a game that wants it, and only then does the game's own setting
    // choose between show and hide.
    const Case cases[] = {{false, false, true, ""},
                          {true, true, true, "banner-hide"},
                          {true, false, true, "banner-show"},
                          {true, false, false, "banner-hide"}};
    for (const Case& c : cases) {
        fake::clear();
        ads->setEnabled(true);
        // After this the ads pointer refers to a destroyed component, which is why the next line
        // tests adsService before it writes through it.
        if (!c.adsService) destroyImmediate(ads);
        if (c.adsService) ads->off = c.adsOff;
        Object* o = Object::create("Game");
        // The object stays inactive until showBannerAd is set, because the component acts on the
        // setting when it is activated. On an active object the default value would be used
        // instead.
        o->setActive(false);
        auto* g = o->addComponent<MiniGame>();
        g->showBannerAd = c.showBanner;
        o->setActive(true);
        EXPECT_EQ(fake::events().empty() ? "" : fake::events()[0], std::string(c.expected));
        destroyImmediate(o);
        // The service is put back at the end of the round, so the next case again has a live
        // component to configure.
        if (!c.adsService) ads = services->addComponent<mg::Ads>();
    }
}

TEST_F(MiniGameTest, CreationFindsTheOrderedSequenceAmongItsAncestors) {
    addTemplate("Derived",
                R"({"name": "Derived", "components": [{"type": "DerivedGame"}, {"type": "GameProbe"}]})");
    addSequence("SeqDerived", {"Derived"});
    DerivedGame::sawSequence = false;
    play("SeqDerived");
    waitForInit("Derived");
    EXPECT_TRUE(DerivedGame::sawSequence);
    ASSERT_NE(current(), nullptr);
    // The handler must be the very sequence that is running, not just some non-null one.
    EXPECT_EQ(current()->gameSequenceHandler.get(), sequence());
}

TEST_F(MiniGameTest, OnlyTheOrderedSequencesGameOnScreenHearsTheBackEvent) {
    addGame("GameA");
    addGame("GameB");
    addSequence("SeqOne", {"GameA"});
    addEndless("EndlessOne", {"GameB"}, R"(, "activityPrecacheCount": 1)");
    play("SeqOne");
    waitForInit("GameA");
    loader()->OnBackPressedEvent.raise();
    EXPECT_EQ(count("back GameA"), 1);
    fake::clear();
    Ref<ActivitySequenceHandler> none(endless());
    play("EndlessOne");
    stepUntil([&] { return endless() != nullptr; });
    waitForInit("GameB");
    ASSERT_NE(current(), nullptr);
    // This game runs under an endless sequence, so it finds no ordered sequence to hold. That
    // missing link goes with the silence checked below: the loader raises the same event as
    // before, but no game reports it.
    EXPECT_EQ(current()->gameSequenceHandler.get(), nullptr);
    loader()->OnBackPressedEvent.raise();
    EXPECT_EQ(count("back"), 0);
}

TEST_F(MiniGameTest, AMissingOrBrokenConfettiWarnsOnceAndAdvancesKeepTheirSoundAndWaits) {
    addGame("GameA");
    addGame("GameB");
    // This template has no components, so it loads properly but offers no animator. It separates
    // that failure from a confetti that cannot be loaded at all.
    addTemplate("FlatConfetti", R"({"name": "FlatConfetti"})");
    addSequence("SeqMissing", {"GameA", "GameB"}, R"(, "VictoryObjectName": "NoSuchConfetti")");
    addSequence("SeqFlat", {"GameA", "GameB"}, R"(, "VictoryObjectName": "FlatConfetti")");
    struct Case {
        const char* sequence;
        const char* warning;
    };
    for (Case c : {Case{"SeqMissing", "the confetti \"NoSuchConfetti\" did not load"},
                   Case{"SeqFlat", "the confetti \"FlatConfetti\" has no animator"}}) {
        SCOPED_TRACE(c.sequence);
        log::Capture cap;
        // The previous case's sequence can still be present just after play, so it is remembered
        // and the wait below accepts only a different one.
        Ref<GameSequenceHandler> old(sequence());
        play(c.sequence);
        stepUntil([&] { return sequence() && sequence() != old.get(); });
        // The clip is set by hand before the game ends, so that the advance has a victory sound
        // whose time can be checked.
        sequence()->victorySoundClip.asset = victoryClip;
        MiniGame* g = waitForInit("GameA");
        ASSERT_NE(g, nullptr);
        int warnings = 0;
        for (auto& l : cap.lines())
            if (l.level == LogLevel::Warning && l.text.find(c.warning) != std::string::npos) ++warnings;
        EXPECT_EQ(warnings, 1);
        fake::clear();
        g->EndGame();
        const float ended = now();
        waitForInit("GameB");
        EXPECT_FLOAT_EQ(fake::timeOf("sound victory"), ended);
        // The cover still comes five seconds after the end although no confetti can play. The
        // tolerance of 0.02 leaves room for the length of a frame.
        EXPECT_NEAR(fake::timeOf("block") - ended, 5.f, 0.02f);
    }
}

TEST_F(MiniGameTest, AConfettiWithoutTheVictoryTriggerIsNamedInAWarning) {
    // The controller has one Idle state and declares no trigger, so the animator itself is valid
    // and just the "victory" trigger is absent.
    AnimatorController::registerNamed(
        "test/Plain",
        AnimatorController::fromJson(
            nlohmann::json::parse(R"({"name": "Plain", "states": [{"name": "Idle"}]})"), "plain"));
    addGame("GameA");
    addTemplate("DullConfetti", R"({"name": "DullConfetti", "components": [
        {"type": "Animator", "fields": {"controller": "test/Plain"}}]})");
    addSequence("SeqDull", {"GameA"}, R"(, "VictoryObjectName": "DullConfetti")");
    log::Capture cap;
    play("SeqDull");
    waitForInit("GameA");
    EXPECT_TRUE(cap.contains(LogLevel::Warning, "the confetti \"DullConfetti\" has no \"victory\" trigger"));
    ASSERT_NE(sequence(), nullptr);
    // The warning does not discard the animator; the sequence still holds it.
    EXPECT_TRUE(sequence()->victoryAnimator);
}
