// The scene switch behind the loading overlay: order and timings, waited and queued switches, the
// save hold, failures and overlays that are missing or interrupted.
#include "ServicesFixture.hpp"
#include "engine/core/Log.hpp"

using namespace engine;

namespace {
constexpr float kFrame = 1.f / 60.f;

class SceneSwitch : public ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        writeScenes(4);
        world().sceneLoaded.add(
            [](Scene* s, LoadSceneMode) { fake::note("loaded " + std::to_string(s->buildIndex())); });
    }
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
    EXPECT_EQ(fake::events(), (std::vector<std::string>{"block"}));
    EXPECT_FALSE(SystemBackHandler::AllowSystemBackPress);
    EXPECT_TRUE(overlay->activeSelf());
    seconds(2.0);
    EXPECT_EQ(fake::events(),
              (std::vector<std::string>{"block", "behind", "loaded 1", "unblock", "after-reveal"}));
    EXPECT_NEAR(fake::timeOf("behind") - t0, 0.5f, 2 * kFrame);
    EXPECT_NEAR(fake::timeOf("loaded 1") - t0, 1.0f, 3 * kFrame);
    EXPECT_NEAR(fake::timeOf("unblock") - fake::timeOf("loaded 1"), 0.5f, 2 * kFrame);
    EXPECT_EQ(fake::timeOf("after-reveal"), fake::timeOf("unblock"));
    EXPECT_TRUE(SystemBackHandler::AllowSystemBackPress);
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Hidden);
    EXPECT_EQ(activeIndex(), 1);
    EXPECT_EQ(services->scene(), &world().survivors());
}

TEST_F(SceneSwitch, AWaitedSwitchStaysCoveredUntilTheSceneRevealsItself) {
    bringUp();
    pm->SwitchSceneAndWait(GameScenes::SelectionScene, true, {});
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
    frames(3);
    scenes->SwitchScene(
        2, [] { fake::note("behind 2"); }, list("revealed 2"));
    EXPECT_EQ(scenes->QueuedSwitches(), 1u);
    seconds(4.0);
    EXPECT_EQ(fake::events(),
              (std::vector<std::string>{"block", "behind 1", "loaded 1", "unblock", "revealed 1", "block",
                                        "behind 2", "loaded 2", "unblock", "revealed 2"}));
    EXPECT_EQ(activeIndex(), 2);
    EXPECT_FALSE(scenes->IsSwitching());
}

TEST_F(SceneSwitch, ASaveHoldsTheLoadUntilItIsCleared) {
    bringUp();
    pm->waitForBackPermission = true;
    scenes->SwitchScene(1, [] { fake::note("behind"); });
    seconds(3.0);
    EXPECT_EQ(fake::find("behind"), -1);
    EXPECT_EQ(fake::find("loaded 1"), -1);
    EXPECT_TRUE(overlay->activeSelf());
    const float cleared = now();
    pm->waitForBackPermission = false;
    seconds(2.0);
    EXPECT_NEAR(fake::timeOf("behind") - cleared, 0.f, 2 * kFrame);
    EXPECT_NEAR(fake::timeOf("loaded 1") - cleared, 0.5f, 3 * kFrame);
}

TEST_F(SceneSwitch, AnUnknownSceneIsLoggedAndTheCurrentSceneRevealed) {
    bringUp();
    log::Capture cap;
    scenes->SwitchScene(9, {}, list("after-reveal"));
    seconds(3.0);
    EXPECT_TRUE(cap.contains(LogLevel::Error, "build index 9"));
    EXPECT_NE(fake::find("unblock"), -1);
    EXPECT_EQ(fake::find("after-reveal"), -1);
    EXPECT_TRUE(SystemBackHandler::AllowSystemBackPress);
    EXPECT_FALSE(scenes->IsSwitching());
}

TEST_F(SceneSwitch, ATransitionWithoutOverlayCountsAsCoveredAtOnce) {
    bringUp(-1);
    scenes->SwitchScene(1, {}, list("after-reveal"));
    EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Covered);
    EXPECT_TRUE(SceneTransitionEventHandler::IsLoadAnimationComplete);
    seconds(2.0);
    EXPECT_EQ(activeIndex(), 1);
    EXPECT_NE(fake::find("after-reveal"), -1);
    EXPECT_TRUE(SystemBackHandler::AllowSystemBackPress);
}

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

TEST_F(SceneSwitch, ALoadAskedForWhileRevealingClosesAgain) {
    bringUp();
    CallbackList<> endList;
    endList.addListener([] { fake::note("end"); });
    pm->ShowLoadingTransition(LoadingTransitionType::DefaultTransition);
    seconds(0.6);
    pm->StopLoadingTransition(&endList);
    frames(3);
    ASSERT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Revealing);
    pm->ShowLoadingTransition(LoadingTransitionType::DefaultTransition);
    EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Closing);
    seconds(1.0);
    EXPECT_EQ(fake::find("unblock"), -1);
    EXPECT_EQ(fake::find("end"), -1);
    EXPECT_TRUE(overlay->activeSelf());
    // The interrupted reveal's callbacks run with the next reveal.
    pm->StopLoadingTransition(nullptr);
    seconds(1.0);
    EXPECT_NE(fake::find("end"), -1);
    EXPECT_FALSE(overlay->activeSelf());
}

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
    fake::clear();
    pm->ReloadCurrentScene();
    seconds(2.0);
    EXPECT_EQ(fake::events(), (std::vector<std::string>{"block", "loaded 3"}));
    EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Covered);
}
