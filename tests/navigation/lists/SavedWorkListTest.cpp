// The saved-work lists, the blank-page and explore-world lists and the folder thumbnail loader.
#include "PagePanels.hpp"
#include "navigation/lists/BlankSelectionScreenHandler.hpp"
#include "navigation/lists/NonTemplateSubSelectionHandler.hpp"

using namespace engine;
using namespace lists_test;

namespace {

// A bare row of buttons with a thumbnail image under each and no list component: the test adds the
// one it wants to root and then activates it. The lists buttons and images share their index.
struct RowPanel {
    Object* root = nullptr;
    Row row;
    std::vector<Ref<Button>> buttons;
    std::vector<Ref<Image>> images;
    // names[i]: the thumbnail image's object name (default "Thumb_<i>").
    explicit RowPanel(int count, std::vector<std::string> names = {}) {
        root = Object::create("Panel");
        root->addComponent<Canvas>();
        root->setActive(false);
        row = makeRow("Row", &root->transform(), 400, 200.f * count);
        for (int i = 0; i < count; ++i) {
            Object* b = uiObject("Item", &row.content->transform(), {200, 200});
            b->addComponent<Image>();
            buttons.emplace_back(b->addComponent<Button>());
            const std::string n = i < static_cast<int>(names.size()) ? names[static_cast<size_t>(i)]
                                                                     : "Thumb_" + std::to_string(i);
            Object* t = uiObject(n, &b->transform(), {64, 64});
            auto* img = t->addComponent<Image>();
            // Images start half transparent and without a sprite, so a test can tell an untouched
            // one (alpha 0.5, no sprite) from one that a loader has filled (alpha 1).
            img->setAlpha(0.5f);
            images.emplace_back(img);
        }
    }
    Sprite* shown(int i) const { return images[static_cast<size_t>(i)]->getSprite(); }
};

class SavedWork : public ListTest {
  protected:
    // These statics outlive the objects of a test, so they are put back to a first visit here;
    // otherwise a row position or an intro already seen would carry over into the next test.
    void SetUp() override {
        ListTest::SetUp();
        NonTemplateSubSelectionHandler::categoriesAnimated.clear();
        NonTemplateSubSelectionHandler::SelectedPageIndex.reset();
        BlankSelectionScreenHandler::lastScrollPosition = -1;
        BlankSelectionScreenHandler::fromMainSelection = true;
        ExploreSubselectionHandler::lastScrollPosition = -1;
        ExploreSubselectionHandler::fromMainSelection = true;
        AppDataHandler::IsOpenSceneCreater = false;
    }
    // The fields are filled after the component is added, so the panel's root must still be
    // inactive here; the test activates it once the list is wired.
    NonTemplateSubSelectionHandler* list(RowPanel& p, CurrentCategory c, GameScenes target,
                                         bool templ = false) {
        auto* l = p.root->addComponent<NonTemplateSubSelectionHandler>();
        l->categoryName = c;
        l->targetScene = target;
        l->usingTemplate = templ;
        l->_scrollRect = p.row.scroll;
        l->ButtonGameObjs = p.buttons;
        l->Thumbnail_Images = p.images;
        return l;
    }
    void settle() {
        // Each round lets the reads begun so far end, and the next frame takes up their results.
        // What the sixth round releases is not picked up until the test runs another frame.
        for (int i = 0; i < 6; ++i) {
            frames(1);
            source.releaseAll();
        }
    }
};

// Counts the load requests it gets and answers with whichever vehicle kind the test picks, by
// default not a monster truck.
struct VehicleManager : Component, IVehicleThumbnailManager {
    bool truck = false;
    int loads = 0;
    bool IsMonsterTruck() const override { return truck; }
    void LoadThumbnails() override { ++loads; }
};

}  // namespace

TEST_F(SavedWork, EachModeReadsItsOwnFiles) {
    struct Case {
        CurrentCategory mode;
        bool templ;
        // In the ColorAndDash case the part of an image's name after the "_" picks the file:
        // Thumb_Dash3 shows Dash3.png, and Thumb, which has no such part, gives a log line.
        std::vector<std::string> names;
        std::string file;  // under the data folder, shown on item 1
        int w, h;
        const char* sizeLine;  // "" when the size is the one expected
    };
    // A picture of another size than the list expects is still shown; the size only adds a log
    // line. HairDraw gives two names for three images, so the third falls back to Thumb_2.
    const std::vector<Case> cases = {
        {CurrentCategory::Glow, false, {}, "SaveFiles/Glow/1.png", 2048, 2048, ""},
        {CurrentCategory::BlankColoring, false, {}, "SaveFiles/BlankColoring/1.png", 2048, 922, ""},
        {CurrentCategory::Mandala,
         false,
         {},
         "SaveFiles/Mandala/1.png",
         1024,
         1024,
         "is 1024 x 1024, the list expects 2048 x 2048"},
        {CurrentCategory::ColorAndDash,
         true,
         {"Thumb_Dash0", "Thumb_Dash3", "Thumb"},
         "SaveFiles/ColorAndDash/Dash3.png",
         1024,
         1024,
         ""},
        {CurrentCategory::HairDraw,
         true,
         {"Thumb_0", "Thumb_1"},
         "SaveFiles/HairDraw/1.png",
         2048,
         2048,
         "is 2048 x 2048, the list expects 1024 x 1024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CurrentCategoryName(c.mode));
        logs.clear();
        writePng(data() / c.file, c.w, c.h, {0, 0, 200, 255});
        RowPanel panel(3, c.names);
        list(panel, c.mode, GameScenes::GlowMandalaColoring, c.templ);
        panel.root->setActive(true);
        settle();
        ASSERT_TRUE(panel.shown(1));
        EXPECT_FLOAT_EQ(panel.images[1]->getColor().a, 1.f);
        EXPECT_FALSE(panel.shown(0));  // no file: the packaged picture
        EXPECT_FLOAT_EQ(panel.images[0]->getColor().a, 0.5f);
        if (*c.sizeLine) EXPECT_TRUE(logs.contains(c.sizeLine));
        EXPECT_EQ(SelectionManager::SelectedCurrentCategory(), c.mode);
        if (c.mode == CurrentCategory::ColorAndDash)
            EXPECT_TRUE(logs.contains("Thumbnail image Thumb has no \"_\""));
        engine::destroy(panel.root);
        frames(1);
    }
}

TEST_F(SavedWork, VehicleListsLeaveTheirThumbnailsToTheGamesManagers) {
    Object* o = Object::create("Managers");
    auto* drive = o->addComponent<VehicleManager>();
    RowPanel panel(2);
    // The one manager present says it is not for monster trucks, so this list finds no match: it
    // logs the gap and must not load through the wrong manager.
    auto* l = list(panel, CurrentCategory::MonsterTruck, GameScenes::GameScene, true);
    l->isMonsterTruckColorAndDrive = true;
    panel.root->setActive(true);
    settle();
    EXPECT_EQ(drive->loads, 0);
    EXPECT_TRUE(logs.contains("Monster truck thumbnail manager missing"));
    RowPanel second(2);
    // The same manager suits this list. The first panel is still open, so a count of exactly 1
    // also shows that it made no late request.
    auto* l2 = list(second, CurrentCategory::ColorAndDrive, GameScenes::GameScene, true);
    l2->isColorAndDriveGame = true;
    second.root->setActive(true);
    settle();
    EXPECT_EQ(drive->loads, 1);
}

TEST_F(SavedWork, ATapHandsThePageOverAndSwitchesOnce) {
    RowPanel panel(4);
    auto* l = list(panel, CurrentCategory::WiggleColoring, GameScenes::WiggleColoringScene);
    panel.root->setActive(true);
    frames(1);
    // Names and page indices count from 0 in this list: the third button is WiggleColoring_2 and
    // hands over "2". The blank pages further down count from 1.
    EXPECT_EQ(panel.buttons[2]->object().name(), "WiggleColoring_2");
    EXPECT_TRUE(services.has("reveal"));
    panel.buttons[2]->onClick.invoke();
    panel.buttons[3]->onClick.invoke();  // a second tap while the launch waits
    EXPECT_TRUE(services.has("event sub_category_selected sub_category_name=WiggleColoring_2"));
    EXPECT_EQ(NonTemplateSubSelectionHandler::SelectedPageIndex.value_or(""), "2");
    // The page index and the event are there at once, while the scene switch comes between 0.2 and
    // 0.3 s after the tap.
    EXPECT_EQ(services.count("switch"), 0);
    seconds(0.2);
    EXPECT_EQ(services.count("switch"), 0);
    seconds(0.1);
    EXPECT_EQ(services.count("switch 10"), 1);
    EXPECT_EQ(services.count("event"), 1);
    EXPECT_TRUE(l->launchPending());
}

TEST_F(SavedWork, TheRowPositionIsKeptPerModeAcrossVisits) {
    Preferences::setFloat("Scroll_Glow", 0.4f);
    {
        RowPanel panel(8);
        list(panel, CurrentCategory::Glow, GameScenes::GlowMandalaColoring);
        panel.root->setActive(true);
        frames(1);
        EXPECT_NEAR(panel.row.scroll->horizontalNormalizedPosition(), 1.f,
                    1e-4);  // the intro, whatever is stored
        seconds(1.5);
        EXPECT_NEAR(panel.row.scroll->horizontalNormalizedPosition(), 1.f, 0.02);
        // The intro rests at 1 first and has slid to 0 by about 4.6 s after opening.
        seconds(3.1);
        EXPECT_NEAR(panel.row.scroll->horizontalNormalizedPosition(), 0.f, 1e-3);
        panel.row.scroll->setHorizontalNormalizedPosition(0.7f);
        panel.root->setActive(false);  // closing stores the position at once
        Preferences::reload();
        // The default of -5 lies outside the row's 0 to 1 range, so a missing key fails the check
        // instead of passing by chance.
        EXPECT_NEAR(Preferences::getFloat("Scroll_Glow", -5), 0.7f, 1e-3);
        engine::destroy(panel.root);
        frames(1);
    }
    {
        RowPanel panel(8);
        list(panel, CurrentCategory::Glow, GameScenes::GlowMandalaColoring);
        panel.root->setActive(true);
        frames(1);
        EXPECT_NEAR(panel.row.scroll->horizontalNormalizedPosition(), 0.7f, 1e-3);
        engine::destroy(panel.root);
        frames(1);
    }
    // Set once the last panel is gone, because closing a panel stores its own position under the
    // same key. A stored -1 opens the row at 0, not at the 1 where the intro starts.
    Preferences::setFloat("Scroll_Glow", -1);
    RowPanel panel(8);
    list(panel, CurrentCategory::Glow, GameScenes::GlowMandalaColoring);
    panel.root->setActive(true);
    frames(1);
    EXPECT_NEAR(panel.row.scroll->horizontalNormalizedPosition(), 0.f, 1e-4);
}

TEST_F(SavedWork, BlankPagesOpenTheirPageAndRememberTheRowForOneReturn) {
    writePng(data() / "SaveFiles/BlankColoring/4.png", 2048, 922, {250, 0, 0, 255});
    float leftAt = 0;
    {
        RowPanel panel(6);
        auto* l = panel.root->addComponent<BlankSelectionScreenHandler>();
        l->_scrollRect = panel.row.scroll;
        l->ButtonGameObjs = panel.buttons;
        l->Thumbnail_Images = panel.images;
        panel.root->setActive(true);
        settle();
        EXPECT_TRUE(panel.shown(3));  // 4.png on the fourth button
        EXPECT_FALSE(panel.shown(0));
        EXPECT_EQ(panel.buttons[3]->object().name(), "Blank_4");
        seconds(5);  // the intro: 1 -> 0 over 1.8 s after 3 s
        EXPECT_NEAR(panel.row.scroll->horizontalNormalizedPosition(), 0.f, 1e-3);
        panel.row.scroll->setHorizontalNormalizedPosition(0.6f);
        frames(1);
        // Read back after a frame and not taken as 0.6, so the later comparison uses the place the
        // row really had when the page was opened.
        leftAt = panel.row.scroll->horizontalNormalizedPosition();
        // The tap reports the name ScribblePad_4 although the button is called Blank_4; the page
        // number, 4, is the same in both and is what gets handed over.
        panel.buttons[3]->onClick.invoke();
        EXPECT_TRUE(services.has("event sub_category_selected sub_category_name=ScribblePad_4"));
        EXPECT_EQ(NonTemplateSubSelectionHandler::SelectedPageIndex.value_or(""), "4");
        seconds(0.3);
        EXPECT_EQ(services.count("switch 9"), 1);
        engine::destroy(panel.root);
        frames(1);
    }
    // The first visit uses up the kept position, so the second starts like a fresh one. No
    // thumbnail images are set here, since the test looks only at the scrolling.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        RowPanel panel(6);
        auto* l = panel.root->addComponent<BlankSelectionScreenHandler>();
        l->_scrollRect = panel.row.scroll;
        l->ButtonGameObjs = panel.buttons;
        panel.root->setActive(true);
        frames(2);
        if (visit == 0)
            EXPECT_NEAR(panel.row.scroll->horizontalNormalizedPosition(), leftAt, 1e-3);  // back: restored
        else
            EXPECT_NEAR(panel.row.scroll->horizontalNormalizedPosition(), 1.f,
                        1e-3);  // then forgotten: the intro
        engine::destroy(panel.root);
        frames(1);
    }
    // Back out to the selection: the left end, each visit, until a page is opened.
    RowPanel panel(6);
    auto* l = panel.root->addComponent<BlankSelectionScreenHandler>();
    l->_scrollRect = panel.row.scroll;
    panel.root->setActive(true);
    frames(1);
    // Both ways back lead to scene 2. This one makes a plain switch, while OnBackBlankColoring()
    // also sends the back_button event, ahead of a switch recorded as switchWait.
    l->BackFromBlankColoring();
    EXPECT_EQ(services.calls.back(), "switch 2");
    EXPECT_FLOAT_EQ(BlankSelectionScreenHandler::lastScrollPosition, 0);
    l->OnBackBlankColoring();
    EXPECT_EQ(services.calls.back(), "switchWait 2 ad");
    EXPECT_TRUE(services.has("event back_button from_screen=sub_selection_screen"));
}

TEST_F(SavedWork, AnExploreWorldHandsItsWorldOver) {
    // With the creator flag off, opening a world replaces the character with Animals_1; with it
    // on, the one already chosen, Dinos_3, is kept. The category becomes Animals in both rounds.
    for (bool creator : {false, true}) {
        SCOPED_TRACE(creator);
        SelectionManager::SelectedCharacter("Dinos_3");
        AppDataHandler::IsOpenSceneCreater = creator;
        RowPanel panel(3);
        auto* l = panel.root->addComponent<ExploreSubselectionHandler>();
        l->_scrollRect = panel.row.scroll;
        panel.root->setActive(true);
        frames(1);
        EXPECT_FALSE(services.has("reveal"));
        // No time passes before the checks, so the switch must come at once, without the short
        // wait that follows a tap on a saved-work page.
        l->OpenSceneCreator("Park");
        EXPECT_TRUE(services.has("event sub_category_selected sub_category_name=ExploreScene_Park"));
        EXPECT_EQ(SelectionManager::SelectedCategory().value_or(""), "Animals");
        EXPECT_EQ(SelectionManager::SelectedCharacter().value_or(""), creator ? "Dinos_3" : "Animals_1");
        EXPECT_EQ(SelectionManager::SelectedSceneCategory().value_or(""), "Park");
        EXPECT_EQ(services.calls.back(), "switch 8");
        engine::destroy(panel.root);
        frames(1);
    }
}

TEST_F(SavedWork, TheFolderLoaderFillsTheImagesWithFiles) {
    // File numbers are the image indices, counted from 0. The bad 1.png leaves its own image empty
    // and must not shift 2.png onto it.
    writePng(data() / "SaveFiles/Eggs/0.png", 30, 20, {1, 2, 3, 255});
    writePng(data() / "SaveFiles/Eggs/2.png", 40, 40, {1, 2, 3, 255});
    writeBytes(data() / "SaveFiles/Eggs/1.png", "not a png");
    RowPanel panel(3);
    auto* l = panel.root->addComponent<ThumbnailImageLoader>();
    l->gameName = "Eggs";
    l->items = panel.images;
    panel.root->setActive(true);
    settle();
    ASSERT_TRUE(panel.shown(0));
    EXPECT_EQ(panel.shown(0)->texture()->width(), 30);  // its own size
    EXPECT_FALSE(panel.shown(1));
    EXPECT_TRUE(panel.shown(2));
    RowPanel other(2);
    auto* m = other.root->addComponent<ThumbnailImageLoader>();
    m->gameName = "Nothing";
    m->items = other.images;
    other.root->setActive(true);
    frames(1);
    EXPECT_TRUE(logs.contains("Folder not found: "));
}
