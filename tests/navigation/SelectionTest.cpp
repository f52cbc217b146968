// The selection screen on a small scene of its own: the row's intro and memory, each kind of
// button, the 3D game's time and the rate-us count, the back flow, the back key and the reveal.
#include <fstream>

#include "NavigationFixture.hpp"
#include "engine/core/Screen.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/ScrollRect.hpp"
#include "foundation/GameSequenceRateUs.hpp"
#include "navigation/SelectionSceneHandler.hpp"

using namespace engine;
using MainApp::Scripts::SelectionSceneHandler;

namespace {
// Runs the selection screen as scene 2 of a small test project, built from this JSON. The fixture
// writes the scene file, enter() switches to it and waits for its handler, and until() then steps
// time against the moment the screen started. Tests press buttons or call the handler directly and
// read the results from the recorded analytics, sounds, service events and active scene. The row
// position, the chosen category and the 3D game's record are static, so they outlive the screen,
// and several tests leave and enter again to check just that.
const char* kSelectionScene = R"({"format": 1, "objects": [
  {"name": "Canvas", "rectTransform": {}, "components": [
    {"type": "Canvas"},
    {"type": "SelectionSceneHandler", "fields": {
      "buttonDataList": [
        {"ButtonReference": "Canvas/Row/Viewport/Content/B0", "PrefabName": "Canvas_NormalCP_New", "IsSubSelection": true},
        {"ButtonReference": "Canvas/Row/Viewport/Content/B1", "PrefabName": "Puzzles_Direct"},
        {"ButtonReference": "Canvas/Row/Viewport/Content/B2", "PrefabName": "S14", "Is3dGame": true},
        {"ButtonReference": "Canvas/Row/Viewport/Content/B3", "PrefabName": "NoSuchScene", "Is3dGame": true},
        {"PrefabName": "NoButton"}],
      "scrollRect": "Canvas/Row",
      "ButtonGameObjs": ["Canvas/Row/Viewport/Content/B0", "Canvas/Row/Viewport/Content/B1", "Canvas/Row/Viewport/Content/B2"]}}],
   "children": [
    {"name": "Row", "rectTransform": {"sizeDelta": [1000, 400]}, "components": [
      {"type": "ScrollRect", "fields": {"content": "Canvas/Row/Viewport/Content", "viewport": "Canvas/Row/Viewport", "horizontal": true, "vertical": false, "movementType": "Unrestricted"}}],
     "children": [
      {"name": "Viewport", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, "components": [],
       "children": [
        {"name": "Content", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5], "sizeDelta": [3000, 0]},
         "components": [], "children": [
          {"name": "B0", "rectTransform": {"sizeDelta": [300, 300]}, "components": [{"type": "Image"}, {"type": "Button"}]},
          {"name": "B1", "rectTransform": {"sizeDelta": [300, 300]}, "components": [{"type": "Image"}, {"type": "Button"}]},
          {"name": "B2", "rectTransform": {"sizeDelta": [300, 300]}, "components": [{"type": "Image"}, {"type": "Button"}]},
          {"name": "B3", "rectTransform": {"sizeDelta": [300, 300]}, "components": [{"type": "Image"}, {"type": "Button"}]}]}]}]}]}]})";

// The helpers read through sel, so a test has to call enter() before it uses row(), scaleOf() or
// button().
class Selection : public NavigationTest {
  protected:
    SelectionSceneHandler* sel = nullptr;
    float t0 = 0;
    void SetUp() override {
        NavigationTest::SetUp();
        Screen::setSize(1920, 1080);
        // The folder comes from the base SetUp, and the file has to be there before the first
        // switch to scene 2.
        std::ofstream(dir / "Scenes/S2.json") << kSelectionScene;
        bringUpAll();
        services->addComponent<navfake::MoreApps>();
    }
    // Enters the screen by a switch from home; t0 is the screen's start.
    void enter(bool waited = false) {
        // Cleared first, so that a second entry waits for the new screen's handler and does not
        // stop at the pointer of the destroyed one.
        sel = nullptr;
        if (waited)
            pm->SwitchSceneAndWait(2, true);
        else
            pm->SwitchScene(2);
        // The handler exists only once the switch has loaded the scene, so frames are stepped
        // until it is found, 200 at most, which is about 3.3 s at 60 a second.
        for (int i = 0; i < 200 && !sel; ++i) {
            frames(1);
            sel = world().findFirst<SelectionSceneHandler>();
        }
        ASSERT_NE(sel, nullptr);
        frames(1);  // its start runs in this frame
        t0 = now();
    }
    // The argument is a time since t0, not a duration: until(2.8f) after until(2.05f) steps about
    // 0.75 s.
    void until(float t) {
        while (now() - t0 < t) frames(1);
    }
    // The row's intro starts at 1 and comes to rest at 0.
    float row() { return sel->scrollRect->horizontalNormalizedPosition(); }
    float scaleOf(int i) { return sel->ButtonGameObjs[static_cast<size_t>(i)]->transform().localScale().x; }
    // Index 3 has a button that is not in ButtonGameObjs, and index 4 has none, so this returns
    // null for it.
    Button* button(int i) { return sel->buttonDataList[static_cast<size_t>(i)].ButtonReference.get(); }
};
}  // namespace

TEST_F(Selection, TheFirstEntryRunsTheRowThenGrowsTheButtonsInTurn) {
    enter();
    EXPECT_NEAR(row(), 1.f, 1e-3f);
    until(2.05f);
    EXPECT_NEAR(row(), 1.f, 1e-3f);
    // The row still stands at 2.05 s and has stopped by 3.35 s; the wide limits check that it is
    // on its way without fixing the easing curve.
    until(2.8f);
    EXPECT_GT(row(), 0.05f);
    EXPECT_LT(row(), 0.95f);
    until(3.35f);
    EXPECT_NEAR(row(), 0.f, 1e-3f);
    // Growth starts between 5.75 and 5.85 s. That fits a row that stops at about 3.3 s followed by
    // the animation's default delay of 2.5 s.
    until(5.75f);
    EXPECT_FLOAT_EQ(scaleOf(0), 1.f);
    EXPECT_EQ(shotCount("pick"), 0);
    until(5.85f);
    EXPECT_GT(scaleOf(0), 1.f);
    EXPECT_FLOAT_EQ(scaleOf(1), 1.f);
    EXPECT_EQ(shotCount("pick"), 1);
    // Button 1 follows button 0 by about 0.1 s, and button 2 has not started yet.
    until(5.95f);
    EXPECT_GT(scaleOf(1), 1.f);
    EXPECT_FLOAT_EQ(scaleOf(2), 1.f);
    // About 0.5 s after its start button 0 is at its peak of 1.1, and by 6.45 s it is back at
    // rest.
    until(6.31f);
    EXPECT_NEAR(scaleOf(0), 1.1f, 0.01f);
    until(6.45f);
    EXPECT_FLOAT_EQ(scaleOf(0), 1.f);
    until(7.f);
    EXPECT_FLOAT_EQ(scaleOf(2), 1.f);
    EXPECT_EQ(shotCount("pick"), 1);
}

TEST_F(Selection, ComingBackFromACategoryKeepsTheRowAndPlaysNoIntro) {
    // A remembered position stands for a return from a category; the value -1 means that nothing
    // is remembered.
    SelectionSceneHandler::_scrollHorizontalPosition = 0.4f;
    enter();
    EXPECT_NEAR(row(), 0.4f, 1e-3f);
    // Past 5.8 s, when the first entry's intro would have grown the buttons and played its sound.
    until(7.f);
    EXPECT_NEAR(row(), 0.4f, 1e-3f);
    EXPECT_FLOAT_EQ(scaleOf(0), 1.f);
    EXPECT_TRUE(shots().empty());
    // A tap remembers where the row is.
    sel->scrollRect->setHorizontalNormalizedPosition(0.7f);
    button(0)->press();
    EXPECT_NEAR(SelectionSceneHandler::_scrollHorizontalPosition, 0.7f, 1e-3f);
}

TEST_F(Selection, EachKindOfButtonHandsOverAndReports) {
    enter();
    struct Case {
        int button;
        const char* event;
        // The expected GameIndex after the tap: 0 for a category, -1 for a direct activity or a 3D
        // game.
        int gameIndex;
        int scene;  // after the tap; -1: the screen stays
    } cases[] = {
        {0, "category_selected category_name=NormalCP_New", 0, 3},
        {1, "sub_category_selected sub_category_name=Puzzles_Direct", -1, -1},
        {2, "sub_category_selected sub_category_name=S14", -1, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        hand_over::Reset();
        analytics.events.clear();
        sounds->plays.clear();
        // The direct activity leaves the screen where it is, so the next case uses the same
        // handler; only a tap that changed the scene needs a new entry.
        if (activeIndex() != 2) enter();
        button(c.button)->press();
        EXPECT_EQ(analytics.events, std::vector<std::string>{c.event});
        EXPECT_EQ(SubSelectionScenePreference::GameIndex, c.gameIndex);
        // The record keeps the whole prefab name, while the event drops the prefix:
        // Canvas_NormalCP_New is reported as NormalCP_New.
        EXPECT_EQ(SelectionScenePreference::CategoryData.categoryName,
                  sel->buttonDataList[c.button].PrefabName);
        EXPECT_EQ(shots(), std::vector<std::string>{"click"});
        seconds(3);
        EXPECT_EQ(activeIndex(), c.scene == -1 ? 2 : c.scene);
    }
}

TEST_F(Selection, TheOtherOperationsSetTheCategoryAndTheJsonRecord) {
    enter();
    // This only sets the two static values that the sub-selection screen reads; the switch comes
    // from a later call.
    sel->SetAsTemplateGame("MiniGames");
    EXPECT_EQ(SelectionSceneHandler::currentSelectedCategory, "MiniGames");
    EXPECT_TRUE(SelectionSceneHandler::usingTemplate);
    // A value left by an earlier choice, so that the empty name below proves the call clears it.
    SelectionScenePreference::CategoryData.categoryName = "left over";
    sel->HandleCategoryButtonClicked("Animals");
    EXPECT_EQ(SelectionScenePreference::CategoryData.categoryJsonName, "Animals.json");
    EXPECT_EQ(SelectionScenePreference::CategoryData.categoryName, "");
    EXPECT_EQ(analytics.events.back(), "category_selected category_name=Animals");
    EXPECT_EQ(shots().back(), "play");
    seconds(3);
    EXPECT_EQ(activeIndex(), 3);
    // The category call has moved to scene 3, so the old handler is gone and the next operation
    // needs a new one.
    enter();
    sel->scrollRect->setHorizontalNormalizedPosition(0.25f);
    sel->OpenSubSelectionByCategory("NormalCP_Starlo");
    EXPECT_EQ(SelectionSceneHandler::currentSelectedCategory, "NormalCP_Starlo");
    // Opening by category remembers the row in the same way as a tap on a button.
    EXPECT_NEAR(SelectionSceneHandler::_scrollHorizontalPosition, 0.25f, 1e-3f);
    EXPECT_EQ(analytics.events.back(), "category_selected category_name=NormalCP_Starlo");
    seconds(3);
    EXPECT_EQ(activeIndex(), 3);
}

TEST_F(Selection, AThreeDGameReportsItsTimeAndTheThirdPlayAsksForARating) {
    // Two plays are already counted, so the tap below makes the third.
    GameSequenceHandlerStatics::rateUsCounter = 2;
    enter();
    button(2)->press();
    EXPECT_EQ(GameSequenceHandlerStatics::rateUsCounter, 3);
    // Time away from the screen counts as play time: 40 s falls in the 30 to 60 second group of
    // the event below.
    seconds(40);
    analytics.events.clear();
    fake::clear();
    enter();
    EXPECT_EQ(analytics.events, std::vector<std::string>{"time_spent sec_30_60=S14"});
    // The entry after the third play opens the rating request and starts the count again at 0.
    EXPECT_EQ(GameSequenceHandlerStatics::rateUsCounter, 0);
    EXPECT_GE(fake::find("rateus-open"), 0);
    // Reported once.
    analytics.events.clear();
    // Goes by way of home, so that the next entry is a new one with no 3D game before it.
    pm->SwitchScene(1);
    seconds(1.5);
    enter();
    EXPECT_TRUE(analytics.events.empty());
}

TEST_F(Selection, AnUnknownThreeDSceneOpensNothingAndMakesNoRecord) {
    enter();
    log::Capture logs;
    button(3)->press();
    // The tap is reported even though the scene cannot be opened; the click sound, the play count
    // and the time record depend on the scene being found.
    EXPECT_EQ(analytics.events,
              std::vector<std::string>{"sub_category_selected sub_category_name=NoSuchScene"});
    EXPECT_TRUE(logs.contains(LogLevel::Error, "NoSuchScene"));
    EXPECT_FALSE(SelectionSceneHandler::_3dGameLoaded);
    EXPECT_EQ(GameSequenceHandlerStatics::rateUsCounter, 0);
    EXPECT_TRUE(shots().empty());
    seconds(1.5);
    EXPECT_EQ(activeIndex(), 2);
}

TEST_F(Selection, BackForgetsTheRowAndLeavesWithAnInterstitialThenTheVideoCard) {
    SelectionSceneHandler::_scrollHorizontalPosition = 0.5f;
    enter();
    fake::clear();
    sel->OnBackButtonClicked();
    // With -1 stored, the next entry from home counts as a first one and runs the intro again.
    EXPECT_EQ(SelectionSceneHandler::_scrollHorizontalPosition, -1.f);
    EXPECT_EQ(shots().back(), "play");
    EXPECT_EQ(analytics.events.back(), "back_button from_screen=selection_screen");
    seconds(4);
    EXPECT_EQ(activeIndex(), 1);
    // find() gives a place in the event list, or a negative number when the event is absent, so
    // comparing the two places compares their order.
    const int ad = fake::find("interstitial"), card = fake::find("more-apps");
    ASSERT_GE(ad, 0);
    EXPECT_GT(card, ad);
    // Both behind the overlay: after the last block, before the last unblock.
    int lastBlock = -1, lastUnblock = -1;
    // The list can hold several blocks and unblocks, so the last of each is taken as the edges of
    // the covered time.
    for (int i = 0; i < static_cast<int>(fake::events().size()); ++i) {
        if (fake::events()[i] == "block") lastBlock = i;
        if (fake::events()[i] == "unblock") lastUnblock = i;
    }
    EXPECT_LT(lastBlock, ad);
    EXPECT_GT(lastUnblock, card);
}

TEST_F(Selection, TheBackKeyIsSubscribedOncePerEnableAndDroppedOnDestroy) {
    enter();
    sel->onEnable();  // a second enable must not subscribe twice
    frames(12);       // the back-key page follows the scene
    // Sets the page by hand, so that the next call raises the selection screen's back event.
    back->SetCurrentPage(SystemBackHandler::Page::Selection);
    back->PerformCurrentPageActions();
    EXPECT_EQ(std::count(analytics.events.begin(), analytics.events.end(),
                         "back_button from_screen=selection_screen"),
              1);
    seconds(1.5);
    EXPECT_EQ(activeIndex(), 1);
    analytics.events.clear();
    // The screen was destroyed by the switch home. A subscription left behind would still run its
    // handler here and report a back press.
    back->OnSelectionBackPress.raise();
    EXPECT_TRUE(analytics.events.empty());
}

TEST_F(Selection, ArrivingCoveredIsRevealedOnceAndAnAutomaticSwitchIsNotRevealedTwice) {
    for (bool waited : {true, false}) {
        SCOPED_TRACE(waited ? "waited switch" : "automatic switch");
        // Leaves the screen first, so that both rounds enter it by a real switch; the events of
        // this switch are cleared before the counting.
        pm->SwitchScene(1);
        seconds(3);
        fake::clear();
        enter(waited);
        seconds(2);
        EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Hidden);
        // A waited switch leaves the reveal to the screen, while an automatic one reveals by
        // itself. Either way touch has to be released exactly once.
        EXPECT_EQ(count("unblock"), 1);
        EXPECT_FALSE(blocker->blocked);
    }
}

TEST_F(Selection, ButtonDataWithoutAButtonIsLoggedAndTheRestWork) {
    // The capture starts before the entry, because the missing reference is logged while the
    // screen starts.
    log::Capture logs;
    enter();
    EXPECT_TRUE(logs.contains(LogLevel::Error, "buttonDataList[4]"));
    button(0)->press();
    EXPECT_EQ(analytics.events.back(), "category_selected category_name=NormalCP_New");
}

TEST_F(Selection, AWaitedSwitchThatNothingRevealsIsRevealedAfterTenSeconds) {
    log::Capture logs;
    pm->SwitchSceneAndWait(5, true);
    seconds(1.5);
    EXPECT_EQ(activeIndex(), 5);
    // 1.5 s and 8 s make 9.5 s, just short of the ten-second limit, so the overlay still covers;
    // the next 3 s pass it.
    seconds(8);
    EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Covered);
    seconds(3);
    EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Hidden);
    EXPECT_FALSE(blocker->blocked);
    EXPECT_TRUE(logs.contains(LogLevel::Error, "was not revealed"));
}
