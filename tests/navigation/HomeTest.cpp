// The home screen: no banner, play behind the overlay, settings behind the parental gate.
#include "NavigationFixture.hpp"
#include "navigation/HomeSceneHandler.hpp"

using namespace engine;
using OrvoBase::MainApp::Scripts::HomeScene::HomeSceneHandler;

namespace {
// The services come up before the home object is created, so its handler finds them at its start
// in the following frame.
class Home : public NavigationTest {
  protected:
    HomeSceneHandler* home = nullptr;
    void SetUp() override {
        NavigationTest::SetUp();
        bringUpAll();
        home = Object::create("Home")->addComponent<HomeSceneHandler>();
        frames(1);
    }
};
}  // namespace

TEST_F(Home, StartsWithTheBannerHidden) { EXPECT_EQ(count("banner-hide"), 1); }

TEST_F(Home, PlayCoversAtOnceAndOpensTheSelection) {
    int raised = 0;
    home->_onPlayButtonClick.addListener([&] { ++raised; });
    home->OnPlayButtonClick();
    EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Closing);
    EXPECT_EQ(shots(), std::vector<std::string>{"play"});
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(analytics.events, std::vector<std::string>{"play_button_clicked"});
    seconds(1.5);
    EXPECT_EQ(activeIndex(), 2);
}

// Both rounds open the gate and send the event, but only the first calls the gate's granted
// callback. The logs are cleared for each round, otherwise the settings entry of the first would
// satisfy the search in the second.
TEST_F(Home, SettingsOpenOnlyWhenTheGateIsPassedAndTheEventIsSentEitherWay) {
    for (bool passed : {true, false}) {
        SCOPED_TRACE(passed ? "passed" : "failed or closed");
        fake::clear();
        analytics.events.clear();
        home->OnSettingsButtonClick();
        ASSERT_EQ(analytics.events, std::vector<std::string>{"setting_button_clicked"});
        EXPECT_GE(fake::find("gate-show"), 0);
        if (passed) gate->granted();
        frames(1);
        EXPECT_EQ(fake::find("settings-show") >= 0, passed);
        // Both entries are in the same log, so comparing their indices proves that the event was
        // sent before the settings opened.
        if (passed) EXPECT_LT(fake::find("event setting_button_clicked"), fake::find("settings-show"));
    }
}
