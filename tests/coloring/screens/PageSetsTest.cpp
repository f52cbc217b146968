// The page sets and the blank-page names: look-ups with their error lines, the second set's name
// parse, the saved names, the back key's analytics events and the save that holds the switch.
#include <gtest/gtest.h>

#include <filesystem>

#include "ScreenFixtures.hpp"
#include "coloring/SaveFilePaths.hpp"
#include "coloring/screens/PageSets.hpp"
#include "coloring/screens/SaveHold.hpp"
#include "engine/core/Log.hpp"
#include "engine/image/Png.hpp"
#include "foundation/PluginManager.hpp"
#include "foundation/ServiceHandlers.hpp"

using namespace screens_test;

namespace {

// Each test builds a page from the same small picture, hands a page choice to one of the page set
// components and checks what reaches the engine: the folder name, the file name and the save path
// made from the two. The choice arrives through static fields or a direct call, and the results
// are read after enough frames have run. Later tests follow the same names into saving, restoring
// and the hold that delays the switch away. Holds and the analytics pointer are static, so the
// teardown clears them after each test.
class PageSetsTest : public EngineTest {
  protected:
    TempFolders folders{"page_sets"};
    // Pixels such as (4, 5) lie left of the drawn line at x = 9 and belong to region 0; (15, 5)
    // lies right of it in region 1.
    Picture pic = twoRegionPage(20, 10, 9);

    void TearDown() override {
        hand_over::Reset();
        SaveHold::reset();
        // The pointer may refer to a local of a test body that has already ended, so it is cleared
        // before the base teardown runs.
        ServiceLocator::analytics = nullptr;
        EngineTest::TearDown();
    }
    // Sprite names count from zero: category("Birds", 3) holds Birds0, Birds1 and Birds2. The
    // second member of each level stays empty, so these pages come without an outline picture.
    static std::shared_ptr<NCP_Category_SO> category(const std::string& name, int pages) {
        auto c = std::make_shared<NCP_Category_SO>();
        c->categoryName = name;
        for (int i = 0; i < pages; ++i) c->levels.push_back({tinySprite(name + std::to_string(i)), {}});
        return c;
    }
};

// The selected level counts from one. Level 3 therefore picks the third entry, the sprite Birds2,
// while the file name keeps the 3 and becomes Birds_3.
TEST_F(PageSetsTest, NormalPageNamesItsFolderAndFileAndSetsUpOnce) {
    PageObject page = makePage(pic, "normal");
    // The page starts switched off; the check on activeSelf below proves that the handler turns it
    // on once the choice is in place.
    page.object->setActive(false);
    auto* h = engine::Object::create("Activity")->addComponent<NormalColoringHandler>();
    h->coloringManager = page.engine;
    // The first entry is there to produce an error line. The look-up must still go on to find
    // Birds in the second one.
    h->categories = {{category("", 1), "Nameless"}, {category("Birds", 3), "NCP_Birds"}};
    NornalCPSubselectionHandlerStatics::selectedCategory = "Birds";
    NornalCPSubselectionHandlerStatics::selectedCategoryLevel = 3;
    engine::log::Capture cap;
    frames(4);
    // Loading spreads over frames. The limit of 60 turns a page that never loads into a failed
    // check instead of an endless loop.
    for (int i = 0; i < 60 && !page.engine->Loaded(); ++i) frames(1);
    EXPECT_TRUE(cap.contains(engine::LogLevel::Error, "Nameless"));
    EXPECT_EQ(page.engine->categoryFolderName, "ColoringPagesNormal\\Birds");
    EXPECT_EQ(page.engine->fileName, "Birds_3");
    EXPECT_TRUE(page.object->activeSelf());
    EXPECT_TRUE(page.engine->Loaded());
    EXPECT_EQ(page.renderer->sprite->name(), "Birds2") << "the level's picture is the page";
    EXPECT_EQ(page.engine->regionCount(), 1) << "no outline: the engine derives the lines";
    const auto path = page.engine->SaveFilePath();
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, *SaveFilePaths::absolute({"ColoringPagesNormal\\Birds", "Birds_3.png"}));
    // Holds where the backslash is an ordinary character in a file name. A platform that treats it
    // as a separator would return just "Birds" here.
    EXPECT_EQ(std::filesystem::path(*path).parent_path().filename().string(), "ColoringPagesNormal\\Birds")
        << "one folder whose name holds the backslash";
}

// SelectItem takes an index from zero, unlike the static level above: with three pages 0 to 2 are
// valid, so 3 and -1 are both refused. Names are compared with case, so "birds" does not find
// "Birds".
TEST_F(PageSetsTest, NormalLookUpFailuresLogAndKeepTheEngine) {
    struct Case {
        std::string category;
        int level;
        std::string log;
    };
    const Case cases[] = {{"Cars", 0, "Category 'Cars' not found!"},
                          {"birds", 0, "Category 'birds' not found!"},
                          {"Birds", 3, "Invalid levelIndex 3"},
                          {"Birds", -1, "Invalid levelIndex -1"}};
    for (const Case& c : cases) {
        PageObject page = makePage(pic, "kept", false);
        // A marker value: if a failed look-up wrote to the engine, this name would be gone at the
        // end.
        page.engine->fileName = "kept";
        auto* h = engine::Object::create("Activity")->addComponent<NormalColoringHandler>();
        h->coloringManager = page.engine;
        h->categories = {{category("Birds", 3), "NCP_Birds"}};
        engine::log::Capture cap;
        h->SelectItem(c.category, c.level);
        // The frames give any later set-up a chance to run, so the check also covers a change that
        // comes after the call.
        frames(2);
        EXPECT_TRUE(cap.contains(engine::LogLevel::Error, c.log)) << c.log;
        EXPECT_EQ(page.engine->fileName, "kept");
    }
}

// The name is taken from the part between the first two underscores, with letters and digits
// gathered separately: "B1ird2" looks up "Bird", and "Birds12_x" still gives Birds and 12. A part
// without digits is dropped silently. A number too large for an int is held at 2147483647 and then
// fails the range check.
TEST_F(PageSetsTest, SecondSetNameParseTable) {
    struct Case {
        std::string name;
        std::string log;   // empty: no error line
        std::string file;  // empty: nothing set
    };
    const Case cases[] = {
        {"NCPStarlo_Birds12", "", "Birds_12"},
        {"NCPStarlo_Birds12_x", "", "Birds_12"},
        {"NCPStarlo_B1ird2", "Category 'Bird' not found.", ""},
        {"NCPStarlo_Birds", "", ""},
        {"Birds12", "Invalid asset name format", ""},
        {"", "", ""},
        {"NCPStarlo_Birds0", "Index 0 out of range for category 'Birds'.", ""},
        {"NCPStarlo_Birds13", "Index 13 out of range for category 'Birds'.", ""},
        {"NCPStarlo_Birds123456789012345678901234567890",
         "Index 2147483647 out of range for category 'Birds'.", ""},
    };
    for (const Case& c : cases) {
        PageObject page = makePage(pic, "starlo", false);
        auto* set = engine::Object::create("Activity")->addComponent<NormalColoring_Starlo_DataSet>();
        set->_coloringManager = page.engine;
        NormalColoring_Starlo_DataSet::CategorySprites birds{"Birds", {}, {}};
        // The lists differ in length on purpose: 13 pictures but 12 line pictures. Index 13 has a
        // picture and is still refused, so an index is only valid when both lists reach it.
        for (int i = 0; i < 13; ++i) birds.sprites.emplace_back(tinySprite("main" + std::to_string(i)));
        for (int i = 0; i < 12; ++i)
            birds.borderTextures.emplace_back(tinySprite("line" + std::to_string(i)));
        set->allCategories = {birds};
        engine::log::Capture cap;
        set->ParseAndSetData(c.name);
        // Exactly one error line is allowed per refused name, so a parse that reported the same
        // failure twice would fail here.
        EXPECT_EQ(cap.count(engine::LogLevel::Error), c.log.empty() ? 0 : 1) << c.name;
        if (!c.log.empty()) EXPECT_TRUE(cap.contains(engine::LogLevel::Error, c.log)) << c.name;
        // For refused names this expects an empty string, which is what the new engine of each
        // round starts with.
        EXPECT_EQ(page.engine->fileName, c.file) << c.name;
        if (!c.file.empty()) {
            EXPECT_EQ(page.engine->categoryFolderName, "ColoringPagesNormalStarlo\\Birds");
            EXPECT_TRUE(
                cap.contains("Set Game Data: category = ColoringPagesNormalStarlo\\Birds, file = Birds_12"));
            // Index 12 in the name counts from one and so means entry 11 of the list. Comparing
            // pointers shows that the engine got that very texture.
            EXPECT_EQ(page.engine->BorderTexture.get(), birds.borderTextures[11]->texture().get());
        }
    }
}

// The data set sits on the engine's own object and is added after it, yet its names must arrive
// before the engine looks for a save file.
TEST_F(PageSetsTest, SecondSetFieldsAreInPlaceBeforeTheEnginesSetUp) {
    PageObject page = makePage(pic, "first");
    auto* set = page.object->addComponent<NormalColoring_Starlo_DataSet>();
    set->_coloringManager = page.engine;
    // The page's own picture as page 1 (its line art too).
    auto sprite = page.renderer->sprite.asset;
    set->allCategories = {{"Birds", {{sprite}}, {{sprite}}}};
    // Set after the component is added and before the first frame, so the name must not be read
    // earlier than that. Parsing stops at the second underscore: the index is 1, and the 1 after
    // "Sequence" plays no part.
    SubSelectionScenePreference::GameData.gamePrefabName = "NCPStarlo_Birds1_Sequence_1";
    for (int i = 0; i < 60 && !page.engine->Loaded(); ++i) frames(1);
    EXPECT_TRUE(page.engine->Loaded());
    EXPECT_EQ(page.engine->fileName, "Birds_1");
    EXPECT_EQ(*page.engine->SaveFilePath(),
              *SaveFilePaths::absolute({"ColoringPagesNormalStarlo\\Birds", "Birds_1.png"}));
}

// Keeps the events in the order they were sent. The fixed time group makes play_time independent
// of how long the test runs, and names pass through unchanged, so the expected values can be
// written out literally.
struct RecordingAnalytics : IAnalyticsService {
    std::vector<std::pair<std::string, AnalyticsParameters>> events;
    void LogEvent(const std::string& e, const AnalyticsParameters& p) override { events.push_back({e, p}); }
    std::string GetTimeGroups(float) override { return "0-30s"; }
    std::string CleanObjectName(const std::string& n) override { return n; }
};

// Covers the whole way out of a page: paint, press back, wait for the write, then read the file
// and the events.
TEST_F(PageSetsTest, BlankPageBackSendsBackButtonThenGameDataAndSavesHoldingTheSwitch) {
    RecordingAnalytics analytics;
    ServiceLocator::analytics = &analytics;
    NonTemplateSubSelectionHandlerStatics::SelectedPageIndex = "3";
    auto* pm = engine::Object::create("Services")->addComponent<PluginManager>();
    PageScreen s;
    buildScreen<ColoringManagerNew>(s, pic);
    s.page.engine->categoryFolderName = "BlankColoring";
    auto* names = engine::Object::create("Names")->addComponent<BlackPages_FileNameSetting>();
    names->_coloringManager = s.page.engine;
    names->_coloringManagerNew = static_cast<ColoringManagerNew*>(s.bar);
    for (int i = 0; i < 60 && !s.page.engine->Loaded(); ++i) frames(1);
    ASSERT_TRUE(s.page.engine->Loaded());
    EXPECT_EQ(s.page.engine->fileName, "3");
    // With the bucket on, one press and release fills the region, so a single pixel is enough to
    // check the result.
    s.bar->OnBucketButtonClick();
    s.page.engine->CurrentBrushData.BrushColor = {0, 0, 1, 1};
    ColoringPointer e{pixelPoint(pic, 4, 5), 0};
    relayOf(*s.page.engine, 0)->OnPointerDown(e);
    relayOf(*s.page.engine, 0)->OnPointerUp(e);

    // Capturing starts after the painting, so the log lines checked below come from the back press
    // and the save.
    engine::log::Capture cap;
    names->InDeviceBackButton();
    const std::string path = *SaveFilePaths::absolute({"BlankColoring", "3.png"});
    // No frame has run since the back press. The hold must already be set at this point, or the
    // switch could happen before the file exists.
    EXPECT_TRUE(pm->waitForBackPermission) << "the switch waits while the page is encoded and written";
    EXPECT_FALSE(std::filesystem::exists(path));
    for (int i = 0; i < 20 && pm->waitForBackPermission; ++i) frames(1);
    EXPECT_FALSE(pm->waitForBackPermission) << "the hold ended with the write";
    EXPECT_TRUE(cap.contains("Page save on the way out written"));
    // Reading the file back proves that the painted colour was written: blue 1.0 in the brush
    // becomes byte 255 in the saved pixel.
    auto saved = engine::readPngFile(path);
    ASSERT_TRUE(saved.ok()) << path;
    EXPECT_EQ(saved.picture->pixel(4, 5), (Color32{0, 0, 255, 255}));
    // A fatal check, because the lines below index into the list and would read past its end if an
    // event were missing.
    ASSERT_EQ(analytics.events.size(), 2u);
    EXPECT_EQ(analytics.events[0].first, "back_button");
    EXPECT_EQ(analytics.events[0].second, (AnalyticsParameters{{"from_screen", "game_screen"}}));
    EXPECT_EQ(analytics.events[1].first, "game_data");
    EXPECT_EQ(analytics.events[1].second,
              (AnalyticsParameters{{"play_time", "0-30s"}, {"game_name", "BlankColoring_3"}}));
    EXPECT_TRUE(cap.contains("EV_EventName::back_button::Parameter::from_screen::Value::game_screen"));
    EXPECT_TRUE(cap.contains("EV_EventName::game_data::Parameter::game_name::Value::BlankColoring_3"));
}

TEST_F(PageSetsTest, BlankPageReopensWithItsSavedColours) {
    NonTemplateSubSelectionHandlerStatics::SelectedPageIndex = "5";
    // The first run paints region 1 green and saves it. The second run builds a new engine for the
    // same page and paints nothing, so any green it shows must come from the file.
    for (int run = 0; run < 2; ++run) {
        // The engine comes first in the scene; the file name must still be in place for its restore.
        PageObject page = makePage(pic, "blank");
        page.engine->categoryFolderName = "BlankColoring";
        auto* names = engine::Object::create("Names")->addComponent<BlackPages_FileNameSetting>();
        names->_coloringManager = page.engine;
        for (int i = 0; i < 60 && !page.engine->Loaded(); ++i) frames(1);
        ASSERT_TRUE(page.engine->Loaded());
        if (run == 0) {
            page.engine->SetIsBucketColoring(true);
            page.engine->CurrentBrushData.BrushColor = {0, 1, 0, 1};
            ColoringPointer e{pixelPoint(pic, 15, 5), 0};
            relayOf(*page.engine, 1)->OnPointerDown(e);
            relayOf(*page.engine, 1)->OnPointerUp(e);
            page.engine->SaveTexture();
            frames(2);
            ASSERT_TRUE(std::filesystem::exists(*SaveFilePaths::absolute({"BlankColoring", "5.png"})));
            // Both objects go at once, so the second run does not share the scene with the old
            // page or the old name setter.
            engine::destroyImmediate(page.object);
            engine::destroyImmediate(&names->object());
        } else {
            EXPECT_EQ(layerAt(*page.engine, 1, 15, 5), (Color32{0, 255, 0, 255}));
        }
    }
}

// Each back press takes a hold and the flag follows the count, so a hold that is not given back
// would block the switch for good.
TEST_F(PageSetsTest, ARefusedSaveNeverLeavesTheHoldSet) {
    auto* pm = engine::Object::create("Services")->addComponent<PluginManager>();
    PageObject page = makePage(pic, "refused");
    page.engine->categoryFolderName = "BlankColoring";
    page.engine->fileName = "";  // no page chosen: the engine refuses the save
    auto* holder = engine::Object::create("Holder")->addComponent<PageSaveOnGameBack>();
    holder->_coloringManager = page.engine;
    frames(3);
    {
        SaveHold outer;  // a write still running elsewhere
        holder->OnGameBack();
        holder->OnGameBack();
        // The outer hold accounts for the 1. If the two refused presses had kept theirs, the count
        // would be higher.
        EXPECT_EQ(SaveHold::count(), 1) << "refusals end their holds at once";
        EXPECT_TRUE(pm->waitForBackPermission) << "the count keeps the flag for the running write";
    }
    // The outer hold ended with its scope, and the flag drops only now that the count is zero.
    EXPECT_EQ(SaveHold::count(), 0);
    EXPECT_FALSE(pm->waitForBackPermission);

    // A written save ends its hold, and so does a watcher whose owner goes away.
    page.engine->fileName = "x";
    holder->OnGameBack();
    EXPECT_EQ(SaveHold::count(), 1);
    // The owner is destroyed before any frame has run, so the hold is still pending and has to end
    // without its owner.
    engine::destroyImmediate(&holder->object());
    frames(1);  // the stopped watcher is released by the next frame
    EXPECT_EQ(SaveHold::count(), 0);
    EXPECT_FALSE(pm->waitForBackPermission);
}

}  // namespace
