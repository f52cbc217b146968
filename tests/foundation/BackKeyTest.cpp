// The back key by page: pages from the build index 0.1 s after each load, page actions, pop-ups
// taking or swallowing the key, and the key off while touch is blocked.
#include "ServicesFixture.hpp"
#include "engine/input/Input.hpp"

using namespace engine;
using Page = SystemBackHandler::Page;

namespace {
class BackKey : public ServicesTest {
  protected:
    SystemBackHandler* back = nullptr;
    fake::PopUp* popup = nullptr;
    bool pressed = false;
    void SetUp() override {
        ServicesTest::SetUp();
        writeScenes(15);
        bringUp();
        popup = services->addComponent<fake::PopUp>();
        services->addComponent<fake::Quit>();
        auto* settings = services->addComponent<fake::Settings>();
        auto* rate = services->addComponent<fake::RateUs>();
        auto* gate = services->addComponent<fake::Gate>();
        back = services->addComponent<SystemBackHandler>();
        back->_settingsHandler = settings;
        back->_rateUsDialogHandler = rate;
        back->_parentalGateHandler = gate;
        SystemBackHandler::BackKeyReleased = [this] {
            bool p = pressed;
            pressed = false;
            return p;
        };
        pm->start();  // takes the handlers added after its first frame
        for (auto [event, name] : {std::pair{&back->OnSelectionBackPress, "selection-back"},
                                   {&back->OnSubSelectionBackPress, "subselection-back"},
                                   {&back->OnGameBackPress, "game-back"},
                                   {&back->OnZibboStoreBackPress, "store-back"}}) {
            std::string n = name;
            event->add([n] { fake::note(n); });
        }
        pm->BlockTouch(false);
        fake::clear();
    }
    void press() {
        pressed = true;
        frames(1);
    }
    void loadScene(int index) {
        SceneManager::get().loadSceneAsync(index);
        frames(1);
    }
};
}  // namespace

TEST_F(BackKey, EachSceneGivesItsPageAndAction) {
    struct Case {
        int buildIndex;
        Page page;
        const char* action;  // first event of the page's back action; "" for none
    };
    const Case cases[] = {
        {1, Page::Home, "quit-show"},
        {2, Page::Selection, "selection-back"},
        {3, Page::Subselection, "subselection-back"},
        {4, Page::Game, "game-back"},
        {6, Page::MoreApps, "quit-show"},
        {9, Page::Game, "game-back"},
        {14, Page::Game, "game-back"},
        {0, Page::Splash, ""},
    };
    Page before = back->CurrentPage();
    for (const Case& c : cases) {
        loadScene(c.buildIndex);
        seconds(0.05);
        EXPECT_EQ(back->CurrentPage(), before) << c.buildIndex;  // the change waits 0.1 s
        before = c.page;
        seconds(0.1);
        EXPECT_EQ(back->CurrentPage(), c.page) << c.buildIndex;
        fake::clear();
        press();
        if (*c.action)
            EXPECT_EQ(fake::find(c.action), 0) << c.buildIndex;
        else
            EXPECT_TRUE(fake::events().empty()) << c.buildIndex;
        if (c.page == Page::Home || c.page == Page::MoreApps) {
            seconds(0.2);
            press();  // back on the quit dialog closes it
            seconds(0.2);
        }
    }
}

TEST_F(BackKey, APressInsideTheDelayActsOnThePageBefore) {
    loadScene(1);
    seconds(0.2);
    back->SetCurrentPage(Page::Settings);
    press();
    EXPECT_NE(fake::find("quit-show"), -1);
    seconds(0.2);
    press();
    press();
    seconds(0.2);
    fake::clear();
    back->SetCurrentPage(Page::Settings);
    seconds(0.2);
    press();
    EXPECT_EQ(fake::events(), (std::vector<std::string>{"settings-hide"}));
}

TEST_F(BackKey, QuitDialogOnHomeOpensAndClosesAndThePageComesBack) {
    loadScene(1);
    seconds(0.2);
    press();
    seconds(0.2);
    EXPECT_EQ(back->CurrentPage(), Page::ApplicationQuit);
    press();
    EXPECT_NE(fake::find("quit-hide"), -1);
    seconds(0.2);
    EXPECT_EQ(back->CurrentPage(), Page::Home);
}

TEST_F(BackKey, PopUpsTakeOrSwallowTheKey) {
    loadScene(4);
    seconds(0.2);
    bool negative = false;
    pm->ShowPopUpWithDoubleButton(
        "t", "m", "yes", [] {}, "no", [&] { negative = true; }, false);
    fake::clear();
    press();
    EXPECT_TRUE(negative);
    EXPECT_EQ(fake::events(), (std::vector<std::string>{"popup-hide"}));
    pm->ShowPopUpWithNoButton("t", "m", false);
    fake::clear();
    press();
    press();
    EXPECT_TRUE(fake::events().empty());
    EXPECT_TRUE(popup->shown);
}

TEST_F(BackKey, TheKeyIsOffWhileTouchIsBlocked) {
    loadScene(4);
    seconds(0.2);
    pm->BlockTouch(true);
    fake::clear();
    press();
    EXPECT_TRUE(fake::events().empty());
    // During a switch too: blocked from the overlay's start to the end of its reveal.
    pm->BlockTouch(false);
    scenes->SwitchScene(2);
    for (int i = 0; i < 80; ++i) press();
    EXPECT_EQ(fake::find("game-back"), -1);
    EXPECT_EQ(fake::find("selection-back"), -1);
    seconds(1.0);
    press();
    EXPECT_NE(fake::find("selection-back"), -1);
}

TEST_F(BackKey, ARateUsDialogOpenedOnTheWayBackFromAGameReturnsToSubSelection) {
    loadScene(4);
    seconds(0.2);
    back->SetCurrentPage(Page::CustomRateUs);
    seconds(0.2);
    loadScene(3);  // the dialog keeps the key; closing it returns to the list
    seconds(0.2);
    EXPECT_EQ(back->CurrentPage(), Page::CustomRateUs);
    EXPECT_EQ(back->PreviousPage(), Page::Subselection);
    fake::clear();
    press();
    EXPECT_EQ(fake::events(), (std::vector<std::string>{"rateus-close"}));
    back->SetCurrentPage(Page::None);
    seconds(0.2);
    EXPECT_EQ(back->CurrentPage(), Page::Subselection);
}

// A rate-us dialog closed back onto the selection page: the next page change, whatever it asks for,
// puts the key at once on the sub-selection page with the game before it.
TEST_F(BackKey, ClosingARateUsDialogOntoSelectionLeadsToSubSelection) {
    loadScene(2);
    seconds(0.2);
    ASSERT_EQ(back->CurrentPage(), Page::Selection);
    back->SetCurrentPage(Page::CustomRateUs);
    seconds(0.2);
    back->SetCurrentPage(Page::None);
    seconds(0.2);
    ASSERT_EQ(back->CurrentPage(), Page::Selection);
    ASSERT_EQ(back->PreviousPage(), Page::CustomRateUs);
    back->SetCurrentPage(Page::Home);
    EXPECT_EQ(back->CurrentPage(), Page::Subselection);  // at once, not 0.1 s later
    EXPECT_EQ(back->PreviousPage(), Page::Game);
    seconds(0.2);
    EXPECT_EQ(back->CurrentPage(), Page::Subselection);  // the asked-for page never comes
    fake::clear();
    press();
    EXPECT_EQ(fake::events(), (std::vector<std::string>{"subselection-back"}));
}

TEST_F(BackKey, ASecondHandlerRemovesItself) {
    Ref<Object> later = Object::create("Later");
    later->addComponent<SystemBackHandler>();
    frames(1);
    EXPECT_EQ(SystemBackHandler::Instance(), back);
    EXPECT_FALSE(later);
}

TEST_F(BackKey, TheEnginesBackKeyReachesThePage) {
    SystemBackHandler::BackKeyReleased = nullptr;  // Escape / the device's back key through the input layer
    loadScene(2);
    seconds(0.2);
    fake::clear();
    input::backKey();
    frames(3);
    EXPECT_EQ(fake::events(), (std::vector<std::string>{"selection-back"}));
}
