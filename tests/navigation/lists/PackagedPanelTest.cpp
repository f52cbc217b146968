// The packaged page list panels of the content pack: they load by path, show their tabs' atlas pages,
// a saved page on its button, and a tap hands the page over.
#include "PagePanels.hpp"
#include "engine/assets/Catalog.hpp"
#include "engine/scene/Instantiate.hpp"
#include "navigation/lists/BlankSelectionScreenHandler.hpp"
#include "navigation/lists/ColoringPagesSubselectionHandler.hpp"
#include "navigation/lists/NonTemplateSubSelectionHandler.hpp"

using namespace engine;
using namespace lists_test;

namespace {
// Fixture for panels loaded from the content folder instead of built in code, so these tests
// depend on the names and counts in that content.
class PackagedPanel : public ListTest {
  protected:
    void SetUp() override {
        ListTest::SetUp();
        ASSERT_TRUE(Catalog::get().open(ENGINE_TEST_CONTENT_DIR));
        // These are static and outlive a panel, so each test sets them again and does not inherit
        // the previous test's tab or scroll position.
        NornalCPSubselectionHandler::selectedCategory = "";
        NornalCPSubselectionHandler::lastScrollPosition = -1;
        NornalCPStarloSubselectionHandler::selectedCategory = "Birds";
    }
    // Reads asked for in a frame are completed right after it, and the next frame can use the
    // result. Several rounds are needed because one step of loading may start another.
    void settle() {
        for (int i = 0; i < 6; ++i) {
            frames(1);
            source.releaseAll();
        }
    }
};
}  // namespace

TEST_F(PackagedPanel, TheNormalPageListShowsItsTabsAndOpensAPage) {
    // The saved page is written before the panel exists, so the first load can already find it. It
    // is page 2, which belongs to the second button, index 1.
    writePng(savedPage(data(), "ColoringPagesNormal", "Dinos", 2), 64, 64, {10, 200, 10, 255});
    NornalCPSubselectionHandler::selectedCategory = "Dinos";
    Ref<Object> panel = instantiate("SubSelectionUIPrefabs/Canvas_NormalCP_New");
    ASSERT_TRUE(panel);
    settle();
    auto* list = panel->getComponent<NornalCPSubselectionHandler>();
    auto* loader = panel->getComponent<NormalCPAsyncSpriteLoader>();
    ASSERT_TRUE(list && loader);
    ASSERT_EQ(list->tabButtons.size(), 10u);
    ASSERT_EQ(list->ButtonGameObjs.size(), 10u);
    ASSERT_EQ(loader->spriteAtlasArray.size(), 10u);
    for (size_t t = 0; t < 10; ++t) EXPECT_TRUE(loader->spriteAtlasArray[t]) << t;
    // Dinos was selected before the panel opened, and it is tab 1.
    EXPECT_EQ(list->CenteredPanel, 1);
    EXPECT_EQ(spriteOf(loader->ColoringPagesButtonImages[0].get()), "Dinos_1");
    EXPECT_EQ(spriteOf(loader->ColoringPagesButtonImages[9].get()), "Dinos_10");
    Sprite* saved = loader->ColoringPagesButtonImages[1]->getComponent<Image>()->getSprite();
    ASSERT_TRUE(saved);
    // The width is that of the PNG written above, which shows that the button got the saved page.
    EXPECT_EQ(saved->texture()->width(), 64);
    EXPECT_TRUE(services.has("reveal"));
    // Every tab shows ten pages of its own.
    for (int t = 0; t < 10; ++t) {
        // The centring handler is called directly, so the test need not scroll the strip.
        list->OnPanelCentered(t, 0);
        settle();
        const std::string c = NornalCPSubselectionHandler::Categories()[static_cast<size_t>(t)];
        EXPECT_EQ(NornalCPSubselectionHandler::selectedCategory, c);
        // Dinos is left out because its tenth slot was already checked above.
        if (t != 1) EXPECT_EQ(spriteOf(loader->ColoringPagesButtonImages[9].get()), c + "_10");
    }
    list->ButtonGameObjs[3]->onClick.invoke();
    EXPECT_EQ(SubSelectionScenePreference::GameData.gamePrefabName, "NormalColoring_Sequence");
    // The level counts from 1 while the button array counts from 0, so button 3 gives level 4.
    EXPECT_EQ(NornalCPSubselectionHandler::selectedCategoryLevel, 4);
    EXPECT_EQ(services.calls.back(), "switchWait 4");
}

// Tabs of this set differ in their number of pages, so the button list must be rebuilt to the
// right length each time a tab is centred.
TEST_F(PackagedPanel, TheSecondSetBuildsEachTabFromItsPool) {
    Ref<Object> panel = instantiate("SubSelectionUIPrefabs/Canvas_NormalCP_Starlo");
    ASSERT_TRUE(panel);
    settle();
    auto* list = panel->getComponent<NornalCPStarloSubselectionHandler>();
    auto* loader = panel->getComponent<NormalCPStarloAsyncSpriteLoader>();
    ASSERT_TRUE(list && loader);
    ASSERT_EQ(list->tabButtons.size(), 7u);
    for (int t = 0; t < 7; ++t) {
        list->OnPanelCentered(t, 0);
        settle();
        // The loader's own sprite count is the reference: the button list must have that length,
        // and the last image must show the sprite with that number. A tab with 6 sprites ends at
        // "<category>_6".
        const int count = loader->GetAvailableSpriteCount(t);
        EXPECT_GE(count, 6) << t;
        EXPECT_LE(count, 12) << t;
        EXPECT_EQ(static_cast<int>(list->ButtonGameObjs.size()), count) << t;
        const std::string c = NornalCPStarloSubselectionHandler::Categories()[static_cast<size_t>(t)];
        EXPECT_EQ(spriteOf(&loader->ColoringPagesButtonImages.back()->object()),
                  c + "_" + std::to_string(count));
    }
    // The pool logs this text when a tab has more sprites than it has buttons, so its absence
    // shows the packaged pool is large enough for these tabs.
    EXPECT_FALSE(logs.contains("out of range"));
    // The loop leaves the last tab centred, so the first button opens page 1 of that tab.
    list->ButtonGameObjs[0]->onClick.invoke();
    EXPECT_EQ(SubSelectionScenePreference::GameData.gamePrefabName, "NCPStarlo_MoreAppQuibbet1_Sequence_1");
}

// Each row pairs a panel with its number of buttons. A panel whose content gains or loses a button
// needs its row changed here.
TEST_F(PackagedPanel, EveryOtherListPanelLoadsWithItsRowAndButtons) {
    struct Case {
        const char* panel;
        int buttons;
    };
    const Case cases[] = {
        {"Canvas_BlankColoring", 8},       {"Canvas_ExploreScreen", 10},    {"Canvas_GlowColoring", 8},
        {"Canvas_MandalaColoring", 8},     {"Canvas_GlowBlankColoring", 8}, {"Canvas_WiggleColoring", 8},
        {"Canvas_WiggleBlankColoring", 8}, {"Canvas_StickerColoring", 8},   {"Canvas_HairDraw", 6},
        {"Canvas_ColorAndDash", 6},        {"Canvas_MonsterTruck", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        logs.clear();
        Ref<Object> panel = instantiate(std::string("SubSelectionUIPrefabs/") + c.panel);
        ASSERT_TRUE(panel);
        settle();
        EXPECT_EQ(logs.count(LogLevel::Error), 0);
        // Stays 0 when the panel has none of the three handlers below, so a panel that lost its
        // handler fails the comparison.
        int buttons = 0;
        if (auto* l = panel->getComponent<NonTemplateSubSelectionHandler>())
            buttons = static_cast<int>(l->ButtonGameObjs.size());
        if (auto* l = panel->getComponent<BlankSelectionScreenHandler>())
            buttons = static_cast<int>(l->ButtonGameObjs.size());
        if (auto* l = panel->getComponent<ExploreSubselectionHandler>())
            buttons = static_cast<int>(l->ButtonGameObjs.size());
        EXPECT_EQ(buttons, c.buttons);
        // The panel is destroyed and a frame passes before the next one loads, so two panels do
        // not run side by side.
        engine::destroy(panel.get());
        frames(1);
    }
}

TEST_F(PackagedPanel, AWorldButtonOpensItsWorld) {
    Ref<Object> panel = instantiate("SubSelectionUIPrefabs/Canvas_ExploreScreen");
    settle();
    // The button is found by its path in the panel, so renaming Row, Content or Park in the
    // content breaks this test.
    Transform* park = panel->transform().find("Row/Content/Park");
    ASSERT_TRUE(park);
    park->object().getComponent<Button>()->onClick.invoke();
    EXPECT_EQ(SelectionManager::SelectedSceneCategory().value_or(""), "Park");
    EXPECT_EQ(services.calls.back(), "switch 8");
}

TEST_F(PackagedPanel, TheCharacterListChoosesItsStripAndOpensACharacter) {
    ColoringPagesSubselectionHandler::lastScrollPosition = -1;
    // The panel has two tab strips and shows one of them, depending on whether ads are off. Both
    // settings are tried.
    for (bool adsOff : {true, false}) {
        SCOPED_TRACE(adsOff);
        // Set before the panel is created, because the strip is chosen while it opens.
        services.adsOff = adsOff;
        logs.clear();
        // With no category stored the list has to fall back to Animals, checked below. It is
        // cleared in each pass because the first pass leaves a category behind.
        SelectionManager::SelectedCategory(std::nullopt);
        writePng(data() / "Thumbnails/Animals/Animals_4.png", 32, 32, {9, 9, 9, 255});
        Ref<Object> panel = instantiate("SubSelectionUIPrefabs/Canvas_ColoringPages");
        ASSERT_TRUE(panel);
        settle();
        auto* list = panel->getComponent<ColoringPagesSubselectionHandler>();
        auto* loader = panel->getComponent<AsyncSpriteLoader>();
        ASSERT_TRUE(list && loader);
        EXPECT_TRUE(logs.contains(adsOff ? "DONT SHOW ADS" : "SHOW ADS"));
        EXPECT_EQ(panel->transform().find("Tabs")->object().activeSelf(), adsOff);
        EXPECT_EQ(panel->transform().find("TabsForAds")->object().activeSelf(), !adsOff);
        EXPECT_EQ(SelectionManager::SelectedCategory().value_or(""), "Animals");
        // Slot 3 is page 4, the one with the thumbnail written above, and it is expected to be
        // enlarged to 1.3.
        Object* fourth = loader->ColoringPagesButtonImages[3].get();
        EXPECT_EQ(fourth->transform().localScale(), (Vec3{1.3f, 1.3f, 0}));
        EXPECT_EQ(spriteOf(loader->ColoringPagesButtonImages[0].get()), "Animals_1");
        list->OnPanelCentered(3, 0);
        settle();
        // Drops the calls made while opening and centring, so the lines checked next come from the
        // tap.
        services.calls.clear();
        list->ButtonGameObjs[6]->onClick.invoke();
        // Tab 3 is Underwater, and button 6 stands for page 7.
        EXPECT_EQ(SelectionManager::SelectedCharacter().value_or(""), "Underwater_7");
        EXPECT_TRUE(services.has("event sub_category_selected sub_category_name=Underwater_7"));
        EXPECT_EQ(services.calls.back(), "switch 7");
        engine::destroy(panel.get());
        frames(1);
    }
}
