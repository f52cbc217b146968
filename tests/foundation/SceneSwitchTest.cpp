// The scene switch behind the loading overlay: order and timings, waited and queued switches, the
// save hold, failures and overlays that are missing or interrupted.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "ServicesFixture.hpp"
#include "engine/anim/Animator.hpp"
#include "engine/core/Log.hpp"

using namespace engine;

namespace {
// Drives scene switches through the fixture's services and checks a time-stamped log of events. A
// plain switch blocks touch and the back key at once, runs its action after about 0.5 s, loads the
// scene 0.5 s later, and spends another 0.5 s on the reveal before touch returns and the
// after-reveal callbacks run. A waited switch stops while covered until RevealScene is called.
// Tests call bringUp first, then step game time and compare order and times, allowing two or three
// frames because events fall on frame steps.
constexpr float kFrame = 1.f / 60.f;

// Adds scene files and a "loaded N" entry for each scene load to the services fixture. Tests
// switch to build indexes 1 to 3 and use 9 as one that does not exist.
class SceneSwitch : public ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        writeScenes(4);
        world().sceneLoaded.add(
            [](Scene* s, LoadSceneMode) { fake::note("loaded " + std::to_string(s->buildIndex())); });
    }
    // The text is copied into the listener and the list is shared, because the callbacks run long
    // after the statement that made them has ended.
    std::shared_ptr<CallbackList<>> list(const std::string& what) {
        auto l = std::make_shared<CallbackList<>>();
        l->addListener([what] { fake::note(what); });
        return l;
    }
};
}  // namespace

TEST_F(SceneSwitch, SequenceAndTimingsOfASwitch) {
    bringUp();
    const float t0 = now();
    scenes->SwitchScene(
        1, [] { fake::note("behind"); }, list("after-reveal"));
    // No frame has been stepped yet: the block, the back key and the overlay must change inside
    // the SwitchScene call, or input could slip in before the next frame.
    EXPECT_EQ(fake::events(), (std::vector<std::string>{"block"}));
    EXPECT_FALSE(SystemBackHandler::AllowSystemBackPress);
    EXPECT_TRUE(overlay->activeSelf());
    seconds(2.0);
    EXPECT_EQ(fake::events(),
              (std::vector<std::string>{"block", "behind", "loaded 1", "unblock", "after-reveal"}));
    // Counted from t0, the action is due at 0.5 s, the load at 1.0 s and the unblock at 1.5 s. The
    // load gets an extra frame of tolerance because it follows two waits.
    EXPECT_NEAR(fake::timeOf("behind") - t0, 0.5f, 2 * kFrame);
    EXPECT_NEAR(fake::timeOf("loaded 1") - t0, 1.0f, 3 * kFrame);
    EXPECT_NEAR(fake::timeOf("unblock") - fake::timeOf("loaded 1"), 0.5f, 2 * kFrame);
    // Exact equality holds because both entries are noted in the same frame.
    EXPECT_EQ(fake::timeOf("after-reveal"), fake::timeOf("unblock"));
    EXPECT_TRUE(SystemBackHandler::AllowSystemBackPress);
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Hidden);
    EXPECT_EQ(activeIndex(), 1);
    // The services object must live among the survivors, or loading scene 1 would take it away in
    // the middle of the switch.
    EXPECT_EQ(services->scene(), &world().survivors());
}

TEST_F(SceneSwitch, AWaitedSwitchStaysCoveredUntilTheSceneRevealsItself) {
    bringUp();
    pm->SwitchSceneAndWait(GameScenes::SelectionScene, true, {});
    // An unwaited switch would be finished after about 1.5 s, so at 3 s the overlay is being held
    // on purpose.
    seconds(3.0);
    EXPECT_EQ(activeIndex(), 2);
    EXPECT_EQ(fake::find("unblock"), -1);
    EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Covered);
    EXPECT_FALSE(SystemBackHandler::AllowSystemBackPress);
    const float asked = now();
    pm->RevealScene();
    seconds(1.0);
    EXPECT_NEAR(fake::timeOf("unblock") - asked, 0.5f, 2 * kFrame);
    EXPECT_TRUE(SystemBackHandler::AllowSystemBackPress);
}

TEST_F(SceneSwitch, ASecondSwitchIsQueuedBehindTheFirst) {
    bringUp();
    scenes->SwitchScene(
        1, [] { fake::note("behind 1"); }, list("revealed 1"));
    // Three frames in, the first switch is still closing its overlay, so the second request has to
    // queue.
    frames(3);
    scenes->SwitchScene(
        2, [] { fake::note("behind 2"); }, list("revealed 2"));
    EXPECT_EQ(scenes->QueuedSwitches(), 1u);
    seconds(4.0);
    // The second "block" comes after "revealed 1": a queued switch starts once the callbacks of
    // the one before it have run. Two switches of about 1.5 s fit into the 4 s.
    EXPECT_EQ(fake::events(),
              (std::vector<std::string>{"block", "behind 1", "loaded 1", "unblock", "revealed 1", "block",
                                        "behind 2", "loaded 2", "unblock", "revealed 2"}));
    EXPECT_EQ(activeIndex(), 2);
    EXPECT_FALSE(scenes->IsSwitching());
}

TEST_F(SceneSwitch, ASaveHoldsTheLoadUntilItIsCleared) {
    bringUp();
    // This flag stands for a save in progress; it holds back both the action and the load while
    // the overlay stays up.
    pm->waitForBackPermission = true;
    scenes->SwitchScene(1, [] { fake::note("behind"); });
    seconds(3.0);
    EXPECT_EQ(fake::find("behind"), -1);
    EXPECT_EQ(fake::find("loaded 1"), -1);
    EXPECT_TRUE(overlay->activeSelf());
    const float cleared = now();
    pm->waitForBackPermission = false;
    seconds(2.0);
    // The action's own 0.5 s passed long ago, so it runs as soon as the flag clears. The wait
    // between action and load still applies in full.
    EXPECT_NEAR(fake::timeOf("behind") - cleared, 0.f, 2 * kFrame);
    EXPECT_NEAR(fake::timeOf("loaded 1") - cleared, 0.5f, 3 * kFrame);
}

TEST_F(SceneSwitch, AnUnknownSceneIsLoggedAndTheCurrentSceneRevealed) {
    bringUp();
    log::Capture cap;
    scenes->SwitchScene(9, {}, list("after-reveal"));
    seconds(3.0);
    EXPECT_TRUE(cap.contains(LogLevel::Error, "build index 9"));
    // A failed load still reveals the current scene, so the player gets touch back. The callbacks
    // are skipped, since the scene they were meant for never opened.
    EXPECT_NE(fake::find("unblock"), -1);
    EXPECT_EQ(fake::find("after-reveal"), -1);
    EXPECT_TRUE(SystemBackHandler::AllowSystemBackPress);
    EXPECT_FALSE(scenes->IsSwitching());
}

TEST_F(SceneSwitch, ATransitionWithoutOverlayCountsAsCoveredAtOnce) {
    // A negative value brings the services up without an overlay for the transition.
    bringUp(-1);
    scenes->SwitchScene(1, {}, list("after-reveal"));
    // Checked before a frame is stepped: with no closing animation to wait for, the state must be
    // Covered straight away, or the switch would wait for an event that cannot come.
    EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Covered);
    EXPECT_TRUE(SceneTransitionEventHandler::IsLoadAnimationComplete);
    seconds(2.0);
    EXPECT_EQ(activeIndex(), 1);
    EXPECT_NE(fake::find("after-reveal"), -1);
    EXPECT_TRUE(SystemBackHandler::AllowSystemBackPress);
}

// The reveal is asked for at 0.1 s, but closing takes 1.2 s. The state is therefore still Closing
// at 1.1 s and Revealing at 1.4 s, and touch returns at 1.7 s, which is 1.2 plus the 0.5 s reveal.
TEST_F(SceneSwitch, TheRevealWaitsForTheClosingAnimation) {
    bringUp(1.2f);
    const float t0 = now();
    pm->ShowLoadingTransition(LoadingTransitionType::DefaultTransition);
    frames(6);
    pm->StopLoadingTransition(nullptr);
    seconds(1.0);
    EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Closing);
    seconds(0.3);
    EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Revealing);
    EXPECT_EQ(fake::find("unblock"), -1);
    seconds(0.6);
    EXPECT_NEAR(fake::timeOf("unblock") - t0, 1.2f + 0.5f, 2 * kFrame);
}

TEST_F(SceneSwitch, ALoadAskedForWhileRevealingClosesAgainAndDropsTheRevealsCallbacks) {
    bringUp();
    // These lists are passed by address, so they are declared here to outlive the reveals that may
    // call them.
    CallbackList<> endList, nextList;
    endList.addListener([] { fake::note("end"); });
    nextList.addListener([] { fake::note("next"); });
    log::Capture cap;
    pm->ShowLoadingTransition(LoadingTransitionType::DefaultTransition);
    // After 0.6 s the 0.5 s close is over, so the reveal starts at once and three frames later is
    // under way.
    seconds(0.6);
    pm->StopLoadingTransition(&endList);
    frames(3);
    ASSERT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Revealing);
    pm->ShowLoadingTransition(LoadingTransitionType::DefaultTransition);
    EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Closing);
    EXPECT_TRUE(cap.contains("1 after-reveal callback list(s) dropped"));
    seconds(1.0);
    // The reveal was cut short before its end and no new one has been asked for, so touch stays
    // blocked under the overlay.
    EXPECT_EQ(fake::find("unblock"), -1);
    EXPECT_TRUE(overlay->activeSelf());
    // The next reveal runs its own callbacks only.
    pm->StopLoadingTransition(&nextList);
    seconds(1.0);
    EXPECT_EQ(fake::find("end"), -1);
    EXPECT_NE(fake::find("next"), -1);
    EXPECT_FALSE(overlay->activeSelf());
}

// A switch whose reveal is cut short by a new load in the scene it opened: its callbacks never run in
// the scene after it.
TEST_F(SceneSwitch, AfterRevealCallbacksOfAnInterruptedSwitchNeverRunInTheNextScene) {
    bringUp();
    scenes->SwitchScene(1, {}, list("after 1"));
    seconds(1.2);  // loaded at 1 s, revealing
    ASSERT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Revealing);
    pm->ShowLoadingTransition(LoadingTransitionType::DefaultTransition);
    scenes->SwitchScene(2, {}, list("after 2"));
    seconds(4.0);
    EXPECT_EQ(activeIndex(), 2);
    EXPECT_EQ(fake::find("after 1"), -1);
    // Exactly one entry shows that the new switch's callbacks were neither dropped with the old
    // ones nor run twice.
    EXPECT_EQ(std::count(fake::events().begin(), fake::events().end(), "after 2"), 1);
    EXPECT_EQ(fake::events().back(), "after 2");
    EXPECT_TRUE(SystemBackHandler::AllowSystemBackPress);
}

// Whatever kind the switch before it was, a queued switch closes the overlay, holds, runs its action,
// loads with touch and the back key off, and reveals.
TEST_F(SceneSwitch, AQueuedSwitchGoesThroughTheWholeSequence) {
    struct Case {
        const char* name;
        bool firstWaits;
    };
    for (const Case& c : {Case{"behind a switch", false}, Case{"behind a waited switch", true}}) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so each case first tears that state down and
        // builds a fresh one. The last case is torn down by the framework.
        TearDown();
        SetUp();
        bringUp();
        std::vector<std::string> atLoad;
        // Records the input and overlay state at the moment of the load, which the event log alone
        // cannot show: "2 blocked back-off covered" is scene 2 loaded with touch and the back key
        // off.
        world().sceneLoaded.add([&](Scene* s, LoadSceneMode) {
            atLoad.push_back(std::to_string(s->buildIndex()) + (blocker->blocked ? " blocked" : " open") +
                             (SystemBackHandler::AllowSystemBackPress ? " back-on" : " back-off") +
                             (overlay->activeSelf() ? " covered" : " bare"));
        });
        if (c.firstWaits)
            pm->SwitchSceneAndWait(GameScenes::SelectionScene, true, {});
        else
            scenes->SwitchScene(2);
        frames(3);
        scenes->SwitchScene(
            1, [] { fake::note("behind 1"); }, list("after 1"));
        seconds(1.2);  // scene 2 is in; a waited scene reveals itself now
        ASSERT_EQ(activeIndex(), 2);
        if (c.firstWaits) pm->RevealScene();
        seconds(4.0);
        EXPECT_EQ(atLoad,
                  (std::vector<std::string>{"2 blocked back-off covered", "1 blocked back-off covered"}));
        // This has to be an ASSERT: the checks below index into the times by position, where 2 is
        // the first unblock, 3 the second block, 4 its action and 5 its load.
        ASSERT_EQ(fake::events(), (std::vector<std::string>{"block", "loaded 2", "unblock", "block",
                                                            "behind 1", "loaded 1", "unblock", "after 1"}));
        // The second switch's own cover: a fresh close, 0.5 s to its action, 0.5 s more to its load.
        const float secondBlock = fake::times()[3];
        EXPECT_NEAR(fake::times()[4] - secondBlock, 0.5f, 2 * kFrame);
        EXPECT_NEAR(fake::times()[5] - secondBlock, 1.0f, 3 * kFrame);
        EXPECT_GE(secondBlock, fake::times()[2]);
        EXPECT_EQ(activeIndex(), 1);
        EXPECT_FALSE(scenes->IsSwitching());
    }
}

// Closing takes 1 s and the second start comes at 0.5 s. At 1.05 s the overlay is covered, whereas
// a restarted close would run until 1.5 s. The repeated start still notes a second "block".
TEST_F(SceneSwitch, ASecondStartWhileClosingLeavesTheOverlayAlone) {
    bringUp(1.0f);
    pm->ShowLoadingTransition(LoadingTransitionType::DefaultTransition);
    seconds(0.5);
    pm->ShowLoadingTransition(LoadingTransitionType::DefaultTransition);
    EXPECT_EQ(fake::events(), (std::vector<std::string>{"block", "block"}));
    seconds(0.55);
    EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Covered);
}

TEST_F(SceneSwitch, ReloadIsAWaitedSwitchToTheActiveScene) {
    bringUp();
    scenes->SwitchScene(3);
    seconds(2.0);
    // Drops the entries of the switch to scene 3, so the list below belongs to the reload alone.
    fake::clear();
    pm->ReloadCurrentScene();
    seconds(2.0);
    // There is no "unblock": the reloaded scene has to reveal itself, as after other waited
    // switches.
    EXPECT_EQ(fake::events(), (std::vector<std::string>{"block", "loaded 3"}));
    EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Covered);
}

namespace {
// The overlay as content builds it: an animator whose closing clip's events report the cover, on the
// object that carries the event receiver, and a child the clips scale.
const char* kOverlayController = R"({
  "clips": {
    "Close": {"length": 0.5, "tracks": [{"path": "Curtain", "property": "localScale",
               "keys": [{"t": 0, "v": [0, 0, 1]}, {"t": 0.5, "v": [1, 1, 1]}]}],
              "events": [{"time": 0, "function": "OnLoadingAnimationStart"}, {"time": 0.5, "function": "END"}]},
    "Reveal": {"length": 0.5, "tracks": [{"path": "Curtain", "property": "localScale",
               "keys": [{"t": 0, "v": [1, 1, 1]}, {"t": 0.5, "v": [0, 0, 1]}]}]}
  },
  "states": [{"name": "Hidden"}, {"name": "Close", "clip": "Close"}, {"name": "Reveal", "clip": "Reveal"}]
})";

// Swaps the fixture's overlay for one driven by an Animator, so that the cover is reported by a
// clip event and the curtain's scale shows how far a clip has played.
class AnimatedOverlay : public SceneSwitch {
  protected:
    Object* curtain = nullptr;
    Animator* animator = nullptr;
    // endEvent: the closing clip's last event (the one that reports the cover, or a misnamed one).
    void bringUpAnimated(const std::string& endEvent) {
        // Starts without an overlay, so the one built here is what gets registered for the default
        // transition.
        bringUp(-1);
        overlay = Object::create("Overlay", &services->transform());
        curtain = Object::create("Curtain", &overlay->transform());
        std::string text = kOverlayController;
        // The replacement finds the first "END" in the controller text and is case-sensitive, so
        // that placeholder must stay in capitals and come before any other such text.
        text.replace(text.find("END"), 3, endEvent);
        animator = overlay->addComponent<Animator>();
        animator->setController(AnimatorController::fromJson(nlohmann::json::parse(text), "overlay"));
        overlay->addComponent<SceneTransitionEventHandler>();
        // The overlay is switched off once its components are in place and before it is
        // registered, so it starts hidden like a finished one.
        overlay->setActive(false);
        loading->transitionDictionary.push_back({LoadingTransitionType::DefaultTransition, overlay});
    }
    // The curtain's x scale runs from 0 to 1 while closing and back to 0 while revealing.
    float scale() const { return curtain->transform().localScale().x; }
};
}  // namespace

TEST_F(AnimatedOverlay, TheClosingClipsEventsDriveTheSwitch) {
    bringUpAnimated("OnLoadingAnimationComplete");
    const float t0 = now();
    scenes->SwitchScene(1, {}, list("after-reveal"));
    EXPECT_TRUE(animator->isPlaying("Close"));
    EXPECT_FALSE(SceneTransitionEventHandler::IsLoadAnimationComplete);
    seconds(0.25);
    // 0.25 s into a 0.5 s clip that scales from 0 to 1 gives 0.5.
    EXPECT_NEAR(scale(), 0.5f, 0.05f);  // mid-close
    EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Closing);
    seconds(0.3);
    EXPECT_TRUE(SceneTransitionEventHandler::IsLoadAnimationComplete);
    EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Covered);
    EXPECT_NEAR(scale(), 1.f, 1e-4f);
    seconds(0.5);  // loaded at 1 s: the reveal plays
    EXPECT_TRUE(animator->isPlaying("Reveal"));
    seconds(0.2);
    // About 1.25 s after the start, the reveal that began near 1 s is halfway, so the scale is
    // around 0.5; the wide bounds absorb the frames lost at the load.
    EXPECT_LT(scale(), 0.7f);  // mid-reveal
    EXPECT_GT(scale(), 0.3f);
    seconds(1.0);
    EXPECT_EQ(fake::events(), (std::vector<std::string>{"block", "loaded 1", "unblock", "after-reveal"}));
    EXPECT_NEAR(fake::timeOf("loaded 1") - t0, 1.0f, 3 * kFrame);
    EXPECT_NEAR(fake::timeOf("unblock") - fake::timeOf("loaded 1"), 0.5f, 3 * kFrame);
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Hidden);
}

// The closing state's length bounds the wait for its end event: a clip that never sends it is named in
// the log, and the switch goes on as covered, so touch comes back.
TEST_F(AnimatedOverlay, AClosingClipWithoutItsEndEventTimesOut) {
    bringUpAnimated("SomethingElse");
    log::Capture cap;
    const float t0 = now();
    scenes->SwitchScene(1, {}, list("after-reveal"));
    seconds(1.2);
    // The clip ended at 0.5 s, yet the state is still Closing at 1.2 s. This check needs
    // CLOSE_EVENT_GRACE to be longer than 0.7 s.
    EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Closing);
    EXPECT_EQ(fake::find("unblock"), -1);
    seconds(1.5);
    EXPECT_TRUE(cap.contains(LogLevel::Error, "clip \"Close\" sent no end event"));
    // The limit is the clip's 0.5 s plus the grace, and the reveal adds 0.5 s. The test steps 2.7
    // s in all, so a grace of 1.7 s or more would need longer stepping above.
    const float grace = 0.5f + LoadingSceneHandler::CLOSE_EVENT_GRACE;
    EXPECT_NEAR(fake::timeOf("unblock") - t0, grace + 0.5f, 3 * kFrame);
    EXPECT_NE(fake::find("after-reveal"), -1);
    EXPECT_TRUE(SystemBackHandler::AllowSystemBackPress);
    EXPECT_FALSE(overlay->activeSelf());
}
