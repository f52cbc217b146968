// The page list panels: opening order and scroll memory, tabs, centring, the tap's hand-over, and the
// second set's button pool and stored scroll positions.
#include <cmath>

#include "PagePanels.hpp"

using namespace engine;
using namespace lists_test;

namespace {
// Fixture for panels built in code. It resets the lists' static state, with a scroll position of
// -1, from which the normal list opens as on a first visit.
class PageList : public ListTest {
  protected:
    void SetUp() override {
        ListTest::SetUp();
        NornalCPSubselectionHandler::lastScrollPosition = -1;
        NornalCPSubselectionHandler::selectedCategory = "";
        NornalCPStarloSubselectionHandler::selectedCategory = "Birds";
    }
};
}  // namespace

TEST_F(PageList, FirstVisitScrollsInAndRevealsLaterVisitsOpenWhereTheyWere) {
    {
        NormalPanel panel;
        panel.open();
        frames(1);
        EXPECT_TRUE(logs.contains("10-----------"));
        EXPECT_TRUE(logs.contains("From START=========>0"));
        EXPECT_TRUE(services.has("reveal"));
        ScrollRect* row = panel.row.scroll;
        // On a first visit the row starts at its far end, 1. It is still there after 1.7 seconds
        // and has arrived at 0 by 2.5 seconds.
        EXPECT_NEAR(row->horizontalNormalizedPosition(), 1.f, 1e-4);
        seconds(1.7);
        EXPECT_NEAR(row->horizontalNormalizedPosition(), 1.f, 1e-4);
        seconds(0.8);
        EXPECT_NEAR(row->horizontalNormalizedPosition(), 0.f, 1e-3);
        // Stands in for the user's scrolling. The position has to be remembered when the panel is
        // destroyed, which is checked after the block.
        row->setHorizontalNormalizedPosition(0.4f);
        frames(1);
        engine::destroy(panel.root);
        frames(1);
    }
    EXPECT_NEAR(NornalCPSubselectionHandler::lastScrollPosition, 0.4f, 1e-3);
    // Princess is the sixth tab, hence the 5 in the log line expected below.
    NornalCPSubselectionHandler::selectedCategory = "Princess";
    NormalPanel again;
    again.open();
    frames(1);
    EXPECT_TRUE(logs.contains("From START=========>5"));
    EXPECT_NEAR(again.row.scroll->horizontalNormalizedPosition(), 0.4f, 1e-3);
    // Longer than the 2.5 seconds the first visit took, so a scroll-in that started by mistake
    // would show.
    seconds(3);
    EXPECT_NEAR(again.row.scroll->horizontalNormalizedPosition(), 0.4f, 1e-3);
}

// An unknown category must not leave the list without a tab: it logs the name and falls back to
// tab 0, whose first page is Birds_1.
TEST_F(PageList, AStaticCategoryWithoutATabOpensTheFirstTab) {
    NornalCPSubselectionHandler::selectedCategory = "Spaceships";
    NormalPanel panel;
    panel.open();
    frames(2);
    EXPECT_TRUE(logs.contains("The list has no tab Spaceships"));
    EXPECT_EQ(panel.list->CenteredPanel, 0);
    EXPECT_EQ(spriteOf(panel.slots[0]), "Birds_1");
}

TEST_F(PageList, TappingTabs) {
    NormalPanel panel;
    panel.open();
    frames(2);
    // The centred tab: the pulse stops, nothing else moves.
    const int loadsBefore = panel.loader->_loadGeneration;
    panel.list->ClickedOnCategory(0);
    EXPECT_EQ(panel.list->CenteredPanel, 0);
    // The load generation is unchanged, so tapping the tab that is already centred started no new
    // load.
    EXPECT_EQ(panel.loader->_loadGeneration, loadsBefore);
    // Another tab: the strip moves there; its centring loads the tab and sets its colour.
    panel.list->BgColors = {"FF0000", "00FF00", "not a colour"};
    panel.list->bgImage = panel.root->addComponent<Image>();
    panel.list->ClickedOnCategory(1);
    // The tap updates the panel numbers and the strip at once, before the centring handler has
    // run.
    EXPECT_EQ(panel.list->CenteredPanel, 1);
    EXPECT_EQ(panel.list->lastCenteredPanel, 1);
    EXPECT_EQ(panel.list->CategoryTabsScroll->currentPanel(), 1);
    // Called by hand to finish the move, since the page load and the colour follow from centring.
    panel.list->OnPanelCentered(1, 0);
    frames(2);
    EXPECT_TRUE(services.has("sound 2"));
    EXPECT_EQ(NornalCPSubselectionHandler::selectedCategory, "Dinos");
    EXPECT_EQ(spriteOf(panel.slots[0]), "Dinos_1");
    // Tab 1 takes the second colour, "00FF00", which is full green with alpha 1.
    EXPECT_EQ(panel.list->bgImage->getColor(), (Color{0, 1, 0, 1}));
    panel.list->OnPanelCentered(2, 0);  // an unparsable colour changes nothing
    EXPECT_EQ(panel.list->bgImage->getColor(), (Color{0, 1, 0, 1}));
}

TEST_F(PageList, APageTapHandsThePageOverAndOpensTheGame) {
    NornalCPSubselectionHandler::selectedCategory = "Princess";
    NormalPanel panel;
    panel.open();
    frames(2);
    // Drops the calls from opening, so the event and the sound below can only come from the tap.
    services.calls.clear();
    // Button 2 is page 3. The event name holds that number twice, the level is 3 and the game
    // index stays at 2.
    panel.list->ButtonGameObjs[2]->onClick.invoke();
    EXPECT_TRUE(
        services.has("event sub_category_selected sub_category_name=NormalColoring_Princess3_Sequence_3"));
    EXPECT_EQ(NornalCPSubselectionHandler::selectedCategoryLevel, 3);
    EXPECT_EQ(SubSelectionScenePreference::GameData.gamePrefabName, "NormalColoring_Sequence");
    EXPECT_EQ(SubSelectionScenePreference::GameIndex, 2);
    EXPECT_EQ(services.calls.back(), "switchWait 4");
    EXPECT_TRUE(services.has("sound 2"));

    NornalCPStarloSubselectionHandler::selectedCategory = "Dino";
    // The list holds the number of sprites for each tab, and the last argument is the size of the
    // button pool.
    StarloPanel starlo({3, 3, 3, 3, 3, 4}, 6);
    starlo.open();
    frames(2);
    services.calls.clear();
    starlo.list->ButtonGameObjs[0]->onClick.invoke();
    // In this set the event and the prefab name differ only in their first part, and the page
    // number comes from the button.
    EXPECT_TRUE(services.has("event sub_category_selected sub_category_name=Cartoon_World_Dino1_Sequence_1"));
    EXPECT_EQ(SubSelectionScenePreference::GameData.gamePrefabName, "NCPStarlo_Dino1_Sequence_1");
    EXPECT_EQ(SubSelectionScenePreference::GameIndex, 0);
    EXPECT_EQ(services.calls.back(), "switchWait 4");
}

TEST_F(PageList, ButtonsWithoutANumberAreSkipped) {
    NormalPanel panel(10, 2);
    // Renamed before the panel opens, because the list reads the page numbers from the button
    // names while it opens.
    panel.list->ButtonGameObjs[1]->object().setName("Button");
    panel.open();
    frames(1);
    EXPECT_TRUE(logs.contains("List button Button has no number"));
    services.calls.clear();
    panel.list->ButtonGameObjs[1]->onClick.invoke();
    // The skipped button can still be tapped, but the tap must not change the scene.
    EXPECT_EQ(services.count("switch"), 0);
}

TEST_F(PageList, TheSecondSetTakesItsButtonsFromThePool) {
    // Two tabs with 12 and 5 sprites share a pool of 14 buttons.
    StarloPanel panel({12, 5}, 14);
    panel.open();
    frames(2);
    ASSERT_EQ(panel.list->ButtonGameObjs.size(), 12u);
    // The first 12 pooled buttons are active and named "Button_1" to "Button_12"; the last two
    // stay inactive. The names matter because a tap takes its page number from them.
    for (int i = 0; i < 14; ++i) {
        Object* b = panel.list->buttonPool[static_cast<size_t>(i)].get();
        EXPECT_EQ(b->activeSelf(), i < 12) << i;
        if (i < 12) EXPECT_EQ(b->name(), "Button_" + std::to_string(i + 1));
    }
    EXPECT_EQ(spriteOf(panel.slot(11)), "Birds_12");
    EXPECT_TRUE(logs.contains("12 sprite count"));
    panel.list->OnPanelCentered(1, 0);
    frames(2);
    // Going from 12 pages to 5 must also switch off the buttons the previous tab used, so index 5
    // is checked to be inactive.
    EXPECT_EQ(panel.list->ButtonGameObjs.size(), 5u);
    EXPECT_FALSE(panel.list->buttonPool[5]->activeSelf());
    EXPECT_EQ(spriteOf(panel.slot(4)), "Animals_5");
    // The pooled buttons open the tab's page of their number.
    panel.list->ButtonGameObjs[4]->onClick.invoke();
    EXPECT_EQ(SubSelectionScenePreference::GameData.gamePrefabName, "NCPStarlo_Animals5_Sequence_5");
}

TEST_F(PageList, ATabWithMoreSpritesThanThePoolShowsThePool) {
    StarloPanel panel({5}, 4);
    panel.open();
    frames(2);
    // With 5 sprites and 4 buttons, index 4 is the first one without a button. It is logged, and
    // the tab shows its first 4 pages.
    EXPECT_TRUE(logs.contains("Button index 4 out of range!"));
    EXPECT_EQ(panel.list->ButtonGameObjs.size(), 4u);
    EXPECT_EQ(panel.loader->ColoringPagesButtonImages.size(), 4u);
    EXPECT_EQ(spriteOf(panel.slot(3)), "Birds_4");
}

TEST_F(PageList, TheSecondSetKeepsEachTabsScrollPosition) {
    {
        StarloPanel panel({4, 4, 4, 4}, 8);
        panel.open();
        frames(2);
        panel.row.content->setAnchoredPosition({-120, 0});
        panel.list->ClickedOnCategory(3);  // leaving Birds stores its position
        // The default of 99 is no position used here, so a missing entry fails the check instead
        // of passing for a stored one.
        EXPECT_FLOAT_EQ(Preferences::getFloat("Starlo_SubCategory_Birds_ScrollPos", 99), -120);
        panel.list->OnPanelCentered(3, 0);
        frames(2);
        EXPECT_FLOAT_EQ(panel.row.content->anchoredPosition().x, 0);  // nothing stored for Insects
        panel.row.content->setAnchoredPosition({-250, 0});
        frames(1);
        // The current tab's position is stored when the panel is destroyed as well as when another
        // tab is tapped.
        engine::destroy(panel.root);  // going away stores Insects
        frames(1);
    }
    Preferences::reload();  // as after a restart: from the file
    EXPECT_FLOAT_EQ(Preferences::getFloat("Starlo_SubCategory_Insects_ScrollPos", 99), -250);
    NornalCPStarloSubselectionHandler::selectedCategory = "Insects";
    StarloPanel again({4, 4, 4, 4}, 8);
    again.open();
    frames(1);
    // Moves the row away after the first frame. The next frame must bring it back to -250, so the
    // stored position has to be applied after the opening frame as well.
    again.row.content->setAnchoredPosition({0, 0});
    frames(1);
    EXPECT_FLOAT_EQ(again.row.content->anchoredPosition().x, -250);
    // Birds still has its -120 from the first panel, so each tab keeps a value of its own.
    again.list->OnPanelCentered(0, 0);
    frames(2);
    EXPECT_FLOAT_EQ(again.row.content->anchoredPosition().x, -120);
}

TEST_F(PageList, ANonFiniteStoredPositionOpensAtZero) {
    // A NaN placed in the content position would spread to whatever is computed from it, so the
    // list has to log it and open at 0.
    Preferences::setFloat("Starlo_SubCategory_Birds_ScrollPos", std::nanf(""));
    StarloPanel panel({4}, 4);
    panel.open();
    frames(3);
    EXPECT_FLOAT_EQ(panel.row.content->anchoredPosition().x, 0);
    EXPECT_TRUE(logs.contains("Starlo_SubCategory_Birds_ScrollPos is not a finite number"));
}
