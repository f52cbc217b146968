// The endless activity: the confetti counting rule, the first advance, the cache kept full, the
// refill, the rate-us count, the way out with the click sound, and the mended faults.
#include "FrameworkFixture.hpp"

using namespace engine;

namespace {
// Shared opening step of the tests that play an endless activity. The handler's victory clip is
// set from here, so a confetti round can be recognised in the notes as "sound victory".
class Endless : public FrameworkTest {
  protected:
    // A second call in one test may still find the previous handler alive while the scene changes,
    // so the wait ends on a handler that differs from the one seen at entry. It gives up after
    // stepUntil's default 20 s, and the result can then be null or the old handler.
    ActivitySequenceHandler* start(const std::string& activity) {
        Ref<ActivitySequenceHandler> old(endless());
        play(activity);
        stepUntil([&] { return endless() != nullptr && endless() != old.get(); });
        ActivitySequenceHandler* e = endless();
        if (e) e->victorySoundClip.asset = victoryClip;
        return e;
    }
};
}  // namespace

TEST_F(Endless, ConfettiPlaysByTheCountingRule) {
    Object* o = Object::create("Rule");
    // The object stays inactive for the whole test, so ShowsConfetti is asked without any activity
    // running.
    o->setActive(false);
    auto* h = o->addComponent<ActivitySequenceHandler>();
    h->miniGameAddresses = {"x"};
    struct Case {
        int modulus;
        std::vector<bool> plays;  // for games completed 0 .. 6
    };
    // With 3, the counts that leave a remainder of 1, here 1 and 4, go without confetti; 0, 2, 3,
    // 5 and 6 have it. With 1 all seven counts play. Zero and negative values mean no confetti,
    // even for count 0.
    for (const Case& c : {Case{3, {true, false, true, true, false, true, true}},
                          Case{1, {true, true, true, true, true, true, true}},
                          Case{0, {false, false, false, false, false, false, false}},
                          Case{-2, {false, false, false, false, false, false, false}}}) {
        h->showConfettiAfterGames = c.modulus;
        for (int n = 0; n <= 6; ++n)
            EXPECT_EQ(h->ShowsConfetti(n), c.plays[static_cast<size_t>(n)]) << c.modulus << " " << n;
    }
}

TEST_F(Endless, TheFirstAdvancePlaysConfettiThenShowsTheFirstGame) {
    addGame("GameA");
    addGame("GameB");
    addEndless("EndlessTwo", {"GameA", "GameB"}, R"(, "randomizeActivitySequence": false)");
    GameSequenceHandlerStatics::rateUsCounter = 0;
    // The capture has to exist before the activity starts, or the start message that sets the zero
    // time below could be missed.
    log::Capture cap;
    ActivitySequenceHandler* e = start("EndlessTwo");
    ASSERT_NE(e, nullptr);
    stepUntil([&] { return cap.contains("Starting activity sequence"); });
    const float started = now();
    waitForInit("GameA");
    // The reveal is asked for right after the advance starts; the game comes after the confetti.
    EXPECT_NEAR(fake::timeOf("unblock") - started, 0.5f, 0.05f);
    // The sound comes with the start of the advance and the game 4.5 s later, which is the length
    // of the confetti.
    EXPECT_NEAR(fake::timeOf("sound victory"), started, 0.05f);
    EXPECT_NEAR(fake::timeOf("init GameA") - started, 4.5f, 0.05f);
    EXPECT_EQ(GameSequenceHandlerStatics::rateUsCounter, 1);
    EXPECT_TRUE(e->ConfettiAnimator() && e->ConfettiAnimator()->isPlaying("Victory"));
    // One template cached per shown game: the cache is back to three a frame or two later.
    stepUntil([&] { return e->CachedCount() == 3; }, 1);
    EXPECT_EQ(e->CachedCount(), 3u);
    // Game 1 ends: no confetti (count 1), the next game at once, InitGame on placement.
    fake::clear();
    // No frame is stepped between this call and the counts below, so the unload of GameA and the
    // init of GameB must both happen inside EndGame, from an already cached template.
    current()->EndGame();
    EXPECT_EQ(count("sound victory"), 0);
    EXPECT_EQ(count("unload GameA"), 1);
    EXPECT_EQ(count("init GameB"), 1);
    EXPECT_EQ(count("interstitial"), 0);
    EXPECT_EQ(count("block"), 0);
    stepUntil([&] { return e->CachedCount() == 3; }, 1);
    EXPECT_EQ(e->CachedCount(), 3u);
    // Game 2 ends: confetti (count 2) for 4.5 s.
    fake::clear();
    current()->EndGame();
    EXPECT_EQ(count("sound victory"), 1);
    // The two waits bracket the 4.5 s mark: nothing is initialised after 4.4 s, and GameA is there
    // after 4.6 s.
    seconds(4.4);
    EXPECT_EQ(count("init"), 0);
    seconds(0.2);
    EXPECT_EQ(count("init GameA"), 1);
    // Still 1 from the first advance, so the two finished games have not raised it.
    EXPECT_EQ(GameSequenceHandlerStatics::rateUsCounter, 1);
    EXPECT_EQ(e->GamesCompleted(), 2);
}

TEST_F(Endless, PreCachingRefillsTheQueueWhenItRunsDry) {
    struct Case {
        std::vector<std::string> addresses;
        int precache;
        size_t cached;
    };
    addGame("GameA");
    addGame("GameB");
    addEndless("EndlessTwo", {"GameA", "GameB"});
    addEndless("EndlessOne", {"GameA"});
    // Both activities ask for 3 templates. Two addresses end at exactly 3, while a single address
    // ends at 4 because of the nested refill.
    for (const auto& [name, cached] : {std::pair<const char*, size_t>{"EndlessTwo", 3}, {"EndlessOne", 4}}) {
        SCOPED_TRACE(name);
        log::Capture cap;
        ActivitySequenceHandler* e = start(name);
        ASSERT_NE(e, nullptr);
        stepUntil([&] { return cap.contains("Starting activity sequence"); });
        // One address refills once per game; the nested refill caches more than asked.
        EXPECT_EQ(e->CachedCount(), cached);
        EXPECT_TRUE(cap.contains("Caching 3 mini games"));
        EXPECT_TRUE(cap.contains(format("Cached Size increased to {0}", cached)));
    }
}

TEST_F(Endless, UnderAFixedSeedTheShuffleIsTheSameEveryRun) {
    addGame("GameA", true, R"(, "showBannerAd": true)");
    addGame("GameB");
    // Confetti after each game is needed by the loop below. Without it EndGame would initialise
    // the next game inside the call, before the count is read, and the wait would look for one
    // init too many.
    addEndless("EndlessTwo", {"GameA", "GameB"}, R"(, "showConfettiAfterGames": 1)");
    std::vector<std::vector<std::string>> runs;
    for (int run = 0; run < 2; ++run) {
        // Seeding comes before the handler exists, so its draws start from the same state in both
        // runs.
        engine::Random::setSeed(99);
        ActivitySequenceHandler* e = start("EndlessTwo");
        ASSERT_NE(e, nullptr);
        std::vector<std::string> order;
        for (int i = 0; i < 5; ++i) {
            const int before = count("init");
            stepUntil([&] { return count("init") > before; });
            ASSERT_NE(current(), nullptr);
            order.push_back(MiniGame::CleanObjectName(current()->object().name()));
            current()->EndGame();
        }
        runs.push_back(order);
    }
    // The test compares the two orders with each other and does not fix a particular order, so
    // another shuffle algorithm would still pass if it is repeatable.
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(Endless, GoingBackPlaysTheClickSound) {
    addGame("GameA");
    addEndless("EndlessOne", {"GameA"}, R"(, "activityPrecacheCount": 1)");
    ActivitySequenceHandler* e = start("EndlessOne");
    waitForInit("GameA");
    fake::clear();
    e->GoBack();
    // The click is noted inside GoBack itself; the scene change needs frames and gets up to 5 s.
    EXPECT_EQ(count("sound click"), 1);
    stepUntil([&] { return activeIndex() == 3; }, 5);
    EXPECT_EQ(activeIndex(), 3);
}

TEST_F(Endless, BadAddressesAreInvalidAndLeadBack) {
    addGame("GameA");
    // This template loads properly but carries no MiniGame component, so the fault shows up after
    // loading and not in the address.
    addTemplate("NotAGame", R"({"name": "NotAGame"})");
    addEndless("EndlessEmpty", {});
    // GameA is valid and comes first, yet no init is expected below: one blank address is enough
    // to turn the whole sequence down.
    addEndless("EndlessBlank", {"GameA", "  "}, R"(, "randomizeActivitySequence": false)");
    addEndless("EndlessUnknown", {"NoSuchThing"});
    addEndless("EndlessNoGame", {"NotAGame"}, R"(, "activityPrecacheCount": 1)");
    for (const char* name : {"EndlessEmpty", "EndlessBlank", "EndlessUnknown", "EndlessNoGame"}) {
        SCOPED_TRACE(name);
        log::Capture cap;
        fake::clear();
        start(name);
        stepUntil([&] { return activeIndex() == 3; }, 10);
        EXPECT_EQ(activeIndex(), 3);
        EXPECT_TRUE(
            cap.contains(LogLevel::Error, "ActivitySequenceHandler: Invalid address in activity sequence"));
        EXPECT_EQ(count("sound click"), 1);
        EXPECT_EQ(count("init"), 0);
        pm->RevealScene();
        seconds(1.0);
    }
}

TEST_F(Endless, AQuickSkipWaitsForThePendingLoadAndASecondSkipIsIgnored) {
    addGame("GameA");
    addGame("GameB");
    // Fixed order, the smallest cache and no confetti: when GameA is initialised nothing else is
    // cached, so a skip at that moment has to wait for a load.
    addEndless(
        "EndlessTwo", {"GameA", "GameB"},
        R"(, "randomizeActivitySequence": false, "activityPrecacheCount": 0, "showConfettiAfterGames": 0)");
    log::Capture cap;
    ActivitySequenceHandler* e = start("EndlessTwo");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(cap.contains(LogLevel::Warning, "showConfettiAfterGames is 0"));
    EXPECT_TRUE(cap.contains(LogLevel::Warning, "activityPrecacheCount is 0; 1 is used"));
    // Skipped inside the first game's init, before its replacement is even asked for.
    size_t cachedAtSkip = 99;
    // The listener is static and refers to locals of this test, so it must not be called once the
    // test has returned. SetUp clears it for the next one.
    GameProbe::onInit = [&](const std::string& name) {
        if (name != "GameA") return;
        cachedAtSkip = e->CachedCount();
        // Dropping the earlier messages makes sure that "already loading" below comes from the
        // skips.
        cap.clear();
        e->SkipCurrentMiniGame();
        e->SkipCurrentMiniGame();
    };
    waitForInit("GameB");
    // The starting value 99 would remain if the listener had not run, so 0 also proves that the
    // skip happened.
    EXPECT_EQ(cachedAtSkip, 0u);
    EXPECT_TRUE(cap.contains("Next Game is already loading"));
    // The extra second gives a wrongly accepted second skip time to show up as another init or a
    // higher completed count.
    seconds(1.0);
    EXPECT_EQ(count("init GameA"), 1);
    EXPECT_EQ(count("init GameB"), 1);
    EXPECT_EQ(e->GamesCompleted(), 1);
    EXPECT_EQ(count("sound victory"), 0);
}
