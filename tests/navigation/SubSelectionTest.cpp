// The sub-selection screen on tiny scenes: the launch rules, the template list's wiring and its
// index hand-over, the panel table, the back picture and banner rules, the category timer and the
// back flow.
#include <fstream>

#include "NavigationFixture.hpp"
#include "engine/assets/Catalog.hpp"
#include "engine/ui/Button.hpp"
#include "foundation/AssetCatalogHelper.hpp"
#include "navigation/SelectionSceneHandler.hpp"
#include "navigation/SubSelectionSceneHandler.hpp"

using namespace engine;
using MainApp::Scripts::SelectionSceneHandler;
using OrvoBase::MainApp::SubSelectionSceneHandler;

namespace {
// Runs the sub-selection screen as scene 3 with one packaged panel and one template list, both
// written by SetUp. enter() stores the category, the template flag and the list's name in the
// static hand-over values, then switches, so the handler finds them when it starts. A tap turns
// the category and the item's name into an activity, a level and a game index, and the tests read
// these from the static records that the next scene would use. The handler is made anew on each
// entry, while the category timer is static and carries on.
const char* kSubSelectionScene = R"({"format": 1, "objects": [
  {"name": "PanelRoot"},
  {"name": "BackImg"},
  {"name": "SubSelection", "components": [{"type": "SubSelectionSceneHandler",
    "fields": {"parentTransform": "PanelRoot", "_backBtnImage": "BackImg"}}]}]})";

// Makes the JSON for one list button. The name goes in unescaped, so it must not hold quotes or
// backslashes.
std::string item(const std::string& name) {
    return R"({"name": ")" + name +
           R"(", "rectTransform": {}, "components": [{"type": "Image"}, {"type": "Button"}, {"type": "SubSelectionButton"}]})";
}

class SubSelection : public NavigationTest {
  protected:
    SubSelectionSceneHandler* sub = nullptr;
    void SetUp() override {
        NavigationTest::SetUp();
        std::ofstream(dir / "Scenes/S3.json") << kSubSelectionScene;
        // The one panel file that exists here; other keys of the panel table find no file, which
        // the Glow case relies on.
        std::filesystem::create_directories(dir / "resources/SubSelectionUIPrefabs");
        std::ofstream(dir / "resources/SubSelectionUIPrefabs/Canvas_NormalCP_New.json")
            << R"({"format": 1, "objects": [{"name": "Canvas_NormalCP_New"}]})";
        std::filesystem::create_directories(dir / "templates");
        // The names cover the forms that the index rule has to tell apart: a number, spaces around
        // it, no number, a bad number, no name and two tildes. D sits one level deeper, to check
        // that nested buttons are found.
        std::ofstream(dir / "templates/Canvas_MiniGames.json")
            << R"({"format": 1, "objects": [{"name": "Canvas_MiniGames", "rectTransform": {}, "components": [{"type": "Canvas"}], "children": [)"
            << item("A~5") << "," << item(" B ~ 7 ") << "," << item("C") << ","
            << R"({"name": "Group", "rectTransform": {}, "children": [)" << item("D") << "]},"
            << item("Foo~x") << "," << item("~5") << "," << item("E~3~9") << "," << item("Hex_1_bad~9")
            << "]}]}";
        std::ofstream(dir / "catalog.json") << R"({"format":1,"locations":[
            {"id":"templates/Canvas_MiniGames.json","address":"Canvas_MiniGames","type":"template","labels":["GameAssets"]}]})";
        // The catalog maps the address Canvas_MiniGames to the template file, so it is opened
        // after both files are written.
        ASSERT_TRUE(Catalog::get().open(dir.string()));
        bringUpAll();
    }
    void enter(const std::string& category, bool templateMode = false, const std::string& list = {}) {
        // These are set before the switch, because the handler reads them as its scene starts.
        SelectionSceneHandler::currentSelectedCategory = category;
        SelectionSceneHandler::usingTemplate = templateMode;
        SelectionScenePreference::CategoryData.categoryName = list;
        sub = nullptr;
        pm->SwitchScene(3);
        for (int i = 0; i < 200 && !sub; ++i) {
            frames(1);
            sub = world().findFirst<SubSelectionSceneHandler>();
        }
        ASSERT_NE(sub, nullptr);
        frames(3);
        // The template loads over several frames, so the list's buttons can be used only after the
        // load reports that it has finished.
        if (templateMode)
            for (int i = 0; i < 60 && !sub->TemplateLoadFinished(); ++i) frames(1);
    }
    Button* listButton(const std::string& name) {
        // Compares the whole object name, with its spaces and index part, and returns null when
        // nothing matches.
        for (Button* b : world().findAll<Button>())
            if (b->object().name() == name) return b;
        return nullptr;
    }
};
}  // namespace

TEST_F(SubSelection, TheLaunchRulesFillTheLevelAndPickTheActivityAndScene) {
    struct Case {
        const char* category;
        const char* item;
        const char* activity;
        int scene;
        std::function<int()> level;
        // The level expected from the number in the item's name. Some activities count from 0, so
        // Art_Level_1 gives 0 and House_2 gives 1, while Hex_Level_4 stays 4; Puzzles has no
        // level.
        int levelValue;
    } cases[] = {
        {"HexagonColorByNo", "Hex_Level_4", "HexagonColorByNo_Sequence", 4,
         [] { return HexColoringManagerStatics::levelNumber; }, 4},
        {"ButtonArt", "Art_Level_1", "ButtonArtGame_Sequence", 4,
         [] { return ButtonArtGame::GameHandlerStatics::levelNo; }, 0},
        {"StickerByNumber", "Sticker_Item_1", "StickerByNumber_Sequence", 4,
         [] { return ColorByNumber::SceneManagerBaseStatics::CurrentIndex; }, 1},
        {"HairDraw", "Hair_Level_1", "HairDrawGame_Sequence", 4,
         [] { return WiggleLine::HairDrawHandlerStatics::selectedLevel; }, 0},
        {"Coloring3D", "House_2", "House_2", 14,
         [] { return FarmColoring3D::ColoringSceneManagerStatics::Coloring3dSelectedModel; }, 1},
        {"Puzzles", "Puzzle_Cat", "Puzzle_Cat", 4, [] { return 0; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        // Runs before enter(), which fills in some of the values that it clears.
        hand_over::Reset();
        enter(c.category);
        // The tap hands over the current index and then moves on by one: 3 goes into the record
        // and 4 stays for the next tap.
        sub->_gameIndex = 3;
        analytics.events.clear();
        sounds->plays.clear();
        EXPECT_TRUE(sub->HandleSubCategoryButtonClicked(c.item));
        EXPECT_EQ(analytics.events,
                  std::vector<std::string>{std::string("sub_category_selected sub_category_name=") + c.item});
        EXPECT_EQ(c.level(), c.levelValue);
        EXPECT_EQ(SubSelectionScenePreference::GameData.gamePrefabName, c.activity);
        EXPECT_EQ(SubSelectionScenePreference::GameIndex, 3);
        EXPECT_EQ(sub->_gameIndex, 4);
        EXPECT_EQ(shots(), std::vector<std::string>{"click"});
        seconds(3);
        EXPECT_EQ(activeIndex(), c.scene);
        EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Covered)
            << "the activity reveals itself";
        // Does the activity's part by hand, as the overlay would otherwise still cover the next
        // case.
        pm->RevealScene();
        seconds(1);
    }
}

TEST_F(SubSelection, AnItemWithoutItsNumberLaunchesNothing) {
    // Each name breaks the number rule in its own way: no number, a word, a value too large for an
    // int, nothing after the underscore, or a plus sign.
    struct Case {
        const char* category;
        const char* item;
    } cases[] = {{"HexagonColorByNo", "Hex_Level"},
                 {"HexagonColorByNo", "Hex_Level_four"},
                 {"ButtonArt", "Art_Level_99999999999"},
                 {"HairDraw", "Hair_Level_"},
                 {"Coloring3D", "House"},
                 {"StickerByNumber", "S_1_+2"}};
    enter("HexagonColorByNo");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The category is read at the tap, so the cases can share one screen without entering
        // again.
        SelectionSceneHandler::currentSelectedCategory = c.category;
        // A marker value that shows whether a refused launch has touched the index.
        SubSelectionScenePreference::GameIndex = 42;
        analytics.events.clear();
        sounds->plays.clear();
        log::Capture logs;
        EXPECT_FALSE(sub->HandleSubCategoryButtonClicked(c.item));
        EXPECT_EQ(analytics.events.size(), 1u) << "the tap is still reported";
        EXPECT_EQ(SubSelectionScenePreference::GameIndex, 42);
        EXPECT_TRUE(shots().empty());
        EXPECT_TRUE(logs.contains(LogLevel::Error, c.item));
    }
    // Long enough for a switch to finish, so a launch that was only delayed would show here.
    seconds(3);
    EXPECT_EQ(activeIndex(), 3);
}

TEST_F(SubSelection, TemplateButtonsHandOverTheirOwnIndexInHierarchyOrder) {
    log::Capture logs;
    enter("MiniGames", true, "Canvas_MiniGames");
    EXPECT_TRUE(logs.contains("Category not found: MiniGames")) << "the list still loads";
    struct Case {
        const char* button;
        // A number after the tilde is used as it is. Buttons without a usable one take a running
        // count that the numbered ones do not advance: C gets 0, D 1 and Foo~x 2, although A~5 and
        // B come first.
        int index;  // -1: not wired
    } cases[] = {{"A~5", 5}, {" B ~ 7 ", 7}, {"C", 0}, {"D", 1}, {"Foo~x", 2}, {"~5", -1}, {"E~3~9", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Button* b = listButton(c.button);
        ASSERT_NE(b, nullptr);
        SubSelectionScenePreference::GameIndex = 99;
        analytics.events.clear();
        // No frame runs between the presses, so the list stays in place although a launch asks for
        // another scene.
        b->press();
        EXPECT_EQ(SubSelectionScenePreference::GameIndex, c.index == -1 ? 99 : c.index);
        EXPECT_EQ(analytics.events.size(), c.index == -1 ? 0u : 1u);
    }
    // Left by the last press: the activity's name is the part of E~3~9 before the first tilde.
    EXPECT_EQ(SubSelectionScenePreference::GameData.gamePrefabName, "E");
    EXPECT_TRUE(logs.contains(LogLevel::Warning, "Foo~x"));
    EXPECT_TRUE(logs.contains(LogLevel::Warning, "no item name"));
}

TEST_F(SubSelection, AFailedTemplateLaunchLeavesTheGameIndex) {
    enter("HexagonColorByNo", true, "Canvas_MiniGames");
    SubSelectionScenePreference::GameIndex = 12;
    // The third part of Hex_1_bad is not a number, so the launch is refused, and the 9 after the
    // tilde must not stay behind as the index.
    listButton("Hex_1_bad~9")->press();
    EXPECT_EQ(SubSelectionScenePreference::GameIndex, 12);
}

TEST_F(SubSelection, AMissingTemplateShowsNoListAndTheScreenIsRevealed) {
    SelectionSceneHandler::currentSelectedCategory = "MiniGames";
    SelectionSceneHandler::usingTemplate = true;
    SelectionScenePreference::CategoryData.categoryName = "Canvas_Nothing";
    // enter() is not used here, because this kind of switch leaves the reveal to the screen, and
    // that is what has to work without a list.
    pm->SwitchSceneAndWait(3, true);
    seconds(4);
    auto* s = world().findFirst<SubSelectionSceneHandler>();
    ASSERT_NE(s, nullptr);
    // A failed load counts as finished too; otherwise the screen would wait for it behind the
    // overlay.
    EXPECT_TRUE(s->TemplateLoadFinished());
    // Hidden within 4 s, well before the ten-second fallback, so the screen revealed itself.
    EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Hidden);
    s->OnBackButtonClicked();
    seconds(3);
    EXPECT_EQ(activeIndex(), 2);
}

TEST_F(SubSelection, PackagedPanelsLoadByTheirKeyUnderTheParent) {
    enter("NormalCP_New");
    ASSERT_TRUE(sub->currentSubSectionObject);
    EXPECT_EQ(sub->currentSubSectionObject->transform().parent(), sub->parentTransform.get());
    EXPECT_EQ(SubSelectionSceneHandler::PanelTable().size(), 14u);
    EXPECT_EQ(SubSelectionSceneHandler::PanelTable().at("NormalCP_Starlo"),
              "SubSelectionUIPrefabs/Canvas_NormalCP_Starlo");
    log::Capture logs;
    // An unknown key gives a warning and still removes the panel shown before; the frame stepped
    // below lets the removal take effect.
    sub->LoadCategory("Nope");
    EXPECT_TRUE(logs.contains(LogLevel::Warning, "Category not found: Nope"));
    frames(1);
    EXPECT_EQ(sub->parentTransform->childCount(), 0) << "the old panel is gone";
    // Glow is in the table but its panel file is not there, so this is an error that names the
    // path, not the warning for an unknown category.
    sub->LoadCategory("Glow");
    EXPECT_TRUE(logs.contains(LogLevel::Error, "SubSelectionUIPrefabs/Canvas_GlowColoring"));
}

TEST_F(SubSelection, TheBackPictureAndTheBannerFollowTheAdsAndTheKey) {
    struct Case {
        bool adsOff;
        const char* key;
        // Starlo shows the picture in both states and Glow in neither; the other two follow the
        // ads. The banner depends on the ads alone.
        bool picture;
    } cases[] = {{false, "ColoringPages", true},   {false, "NormalCP_New", true},
                 {false, "NormalCP_Starlo", true}, {false, "Glow", false},
                 {true, "ColoringPages", false},   {true, "NormalCP_New", false},
                 {true, "NormalCP_Starlo", true},  {true, "Glow", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.adsOff ? " ads off" : " ads on"));
        ads->off = c.adsOff;
        fake::clear();
        enter(c.key);
        Object* img = sub->_backBtnImage.get();
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->activeSelf(), c.picture);
        EXPECT_GE(fake::find(c.adsOff ? "banner-hide" : "banner-show"), 0);
        // Leaves the screen, so that the next case gets a new handler that applies the rules
        // again.
        pm->SwitchScene(2);
        seconds(3);
    }
}

TEST_F(SubSelection, TheCategoryTimerRunsFromTheFirstEntryToBack) {
    using Timer = SubSelectionSceneHandler::SelectionSessionTimer;
    struct Case {
        // The two stays lie on either side of five minutes: exactly 300 s already belongs to the
        // next group.
        float stay;
        const char* group;
    } cases[] = {{299.9f, "min_1_5"}, {300.f, "min_5_10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stay);
        enter("NormalCP_New");
        const float started = Timer::StartTime;
        EXPECT_GE(started, 0.f);
        // A visit to an activity and back does not restart it.
        pm->SwitchScene(4);
        seconds(3);
        // This entry makes a new handler, but the start time is static and must stay the same.
        enter("NormalCP_New");
        EXPECT_EQ(Timer::StartTime, started);
        while (now() - started < c.stay - 1.f) world().stepSeconds(0.5, 60.0);
        while (now() - started < c.stay) frames(1);
        // Half-second steps came to within a second of the stay and single frames did the rest.
        // One frame is about 0.017 s, so the 299.9 s case stays below 300.
        analytics.events.clear();
        sounds->plays.clear();
        fake::clear();
        // Turned on here so that the check below proves that going back clears it.
        SelectionSceneHandler::usingTemplate = true;
        sub->OnBackButtonClicked();
        // -1 means that no visit is being timed, so the next entry starts a new one.
        EXPECT_EQ(Timer::StartTime, -1.f);
        EXPECT_EQ(analytics.events,
                  (std::vector<std::string>{
                      std::string("category_data play_time=") + c.group + " category_name=NormalCP_New",
                      "back_button from_screen=sub_selection_screen"}));
        EXPECT_EQ(shots(), std::vector<std::string>{"click"});
        EXPECT_FALSE(SelectionSceneHandler::usingTemplate);
        seconds(3);
        EXPECT_EQ(activeIndex(), 2);
        EXPECT_GE(fake::find("interstitial"), 0);
    }
}
