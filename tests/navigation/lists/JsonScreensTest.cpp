// The JSON-driven selection screens: lists read from text, buttons, hand-over and back.
#include "ListFixtures.hpp"
#include "engine/assets/AssetTypes.hpp"
#include "engine/ui/Text.hpp"
#include "navigation/lists/OldSelectionSceneHandler.hpp"

using namespace engine;
using namespace lists_test;
using namespace OrvoBase::MainApp;

namespace {
// Fixture for the two screens that build buttons from JSON. It holds the row the buttons go into
// and one button template with its handler, button and title already wired.
class JsonScreens : public ListTest {
  protected:
    Object* parent = nullptr;
    Object* prefab = nullptr;
    void SetUp() override {
        ListTest::SetUp();
        parent = Object::create("Buttons");
        // The template is created without a parent, so it is not a child of the row and buttons()
        // does not count it.
        prefab = Object::create("ButtonTemplate");
        prefab->setActive(false);
        auto* h = prefab->addComponent<SelectionButtonHandler>();
        h->_button = prefab->addComponent<Button>();
        Object* title = Object::create("Title", &prefab->transform());
        h->_title = title->addComponent<Text>();
    }
    // Walks the direct children of the row in child order and skips those without a handler, so
    // made[n] in the tests lines up with entry n of the JSON list.
    std::vector<SelectionButtonHandler*> buttons() const {
        std::vector<SelectionButtonHandler*> out;
        for (Transform* t : parent->transform().children())
            if (auto* h = t->object().getComponent<SelectionButtonHandler>()) out.push_back(h);
        return out;
    }
};
}  // namespace

// A malformed list yields no entries, while a malformed entry costs only itself. In the fourth
// case the number 1 is dropped and "A" stays, and in the fifth the numeric name is dropped and "B"
// stays despite its extra key, so both give 1.
TEST_F(JsonScreens, BadListsAndEntriesGiveNoButtons) {
    struct Case {
        const char* text;
        size_t entries;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"not json", 0, "is not JSON"},
        {"[1, 2]", 0, "is not a JSON object"},
        {R"({"categoryDataArray": {"a": 1}})", 0, "categoryDataArray is not an array"},
        {R"({"categoryDataArray": [1, {"categoryName": "A"}]})", 1, "categoryDataArray[0] is not an object"},
        {R"({"categoryDataArray": [{"categoryName": 5}, {"categoryName": "B", "extra": 1}]})", 1,
         "categoryDataArray[0].categoryName is not a string"},
        {R"({"other": []})", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The log is emptied for each case, so a message from an earlier text cannot satisfy a
        // later one.
        logs.clear();
        EXPECT_EQ(parseCategoryList(c.text, "Cats.json").size(), c.entries);
        // An empty expected line means the case has no message to check. The file name in front of
        // the message is optional here, since either form is accepted.
        if (*c.line) EXPECT_TRUE(logs.contains(std::string("Cats.json: ") + c.line) || logs.contains(c.line));
    }
    EXPECT_EQ(parseGameList(R"({"gameDataArray": [{"gamePrefabName": 3}, {"gameName": "ok"}]})", "G").size(),
              1u);
}

TEST_F(JsonScreens, ACategoryButtonHandsItsEntryOverAndOpensTheSubSelection) {
    auto* screen = Object::create("Screen")->addComponent<OldSelectionSceneHandler>();
    auto text = std::make_shared<TextAsset>();
    text->text = R"({"categoryDataArray": [{"categoryName": "Animals", "categoryJsonName": "animals.json"},
                                           {"categoryName": "Cars", "categoryJsonName": "cars.json"}]})";
    screen->_selectionSceneJson = AssetRef<TextAsset>(text, "Cats");
    screen->selectionButtonPrefab = prefab;
    screen->selectionButtonsParentTransform = &parent->transform();
    frames(1);
    auto made = buttons();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1]->_title->text(), "Cars");
    // The second button is tapped, not the first, so a handler that handed over entry 0 would be
    // noticed.
    made[1]->_button->onClick.invoke();
    // The event carries the entry's categoryJsonName, while the title shows its categoryName.
    EXPECT_TRUE(services.has("event category_selected category_name=cars.json"));
    EXPECT_EQ(SelectionScenePreference::CategoryData.categoryName, "Cars");
    // The switch has to be the last call, so the event is recorded before the scene changes.
    EXPECT_EQ(services.calls.back(), "switch 3");
    screen->OnBackButtonClicked();
    EXPECT_TRUE(services.has("switch 1"));
}

TEST_F(JsonScreens, AGameButtonHandsItsGameOverWithoutASwitch) {
    auto* screen = Object::create("Screen")->addComponent<OldSubSelectionSceneHandler>();
    screen->selectionButtonPrefab = prefab;
    screen->selectionButtonsParentTransform = &parent->transform();
    // GenerateButton is a routine, so it is started on the screen, and the frames below let it run
    // before the buttons are counted.
    screen->startRoutine(screen->GenerateButton(parseGameList(
        R"({"gameDataArray": [{"gameName": "One", "gamePrefabName": "Maze_Sequence"},
                              {"gameName": "Two", "gamePrefabName": "Cars_Sequence.prefab"},
                              {"gameName": "Three", "gamePrefabName": "Dash_Sequence.prefab"}]})",
        "Games")));
    frames(3);
    auto made = buttons();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[2]->_title->text(), "Three");
    // Emptying the calls makes the later count of switches cover the tap alone.
    services.calls.clear();
    made[2]->_button->onClick.invoke();
    // The event names the game without ".prefab", but the game data handed over below keeps the
    // name as the JSON has it.
    EXPECT_TRUE(services.has("event sub_category_selected sub_category_name=Dash_Sequence"));
    // The index counts from 0, so the third game gives 2.
    EXPECT_EQ(SubSelectionScenePreference::GameIndex, 2);
    EXPECT_EQ(SubSelectionScenePreference::GameData.gamePrefabName, "Dash_Sequence.prefab");
    EXPECT_EQ(services.count("switch"), 0);
    screen->OnBackButtonClicked();
    EXPECT_TRUE(services.has("switch 1"));
    EXPECT_TRUE(services.has("event back_button from_screen=sub_selection_screen"));
}
