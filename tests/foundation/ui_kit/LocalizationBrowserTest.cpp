/*
 * Runs the localization browser against string and font tables written to a temporary folder. Each
 * test writes its tables first and then calls build(), which makes the dropdown, the row template
 * and the row container, activates the browser and waits for its loads. After that the dropdown
 * holds the keys, and the container holds a row per language showing the chosen key's text.
 */
#include "KitFixture.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/Localization.hpp"
#include "engine/ui/Dropdown.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"
#include "foundation/devtests/LocalizationTest.hpp"
#include "support/TempFolders.hpp"

using namespace engine;
using OrvoPlugin::Modules::Localization::LocalizationTest;

namespace {

// The Localization instance is shared between tests. It is reset before being pointed at the new
// folder, and again in TearDown before that folder is removed.
class LocalizationBrowserTest : public KitTest {
  protected:
    std::unique_ptr<TempFolders> folders;
    Dropdown* dd = nullptr;
    Object* rows = nullptr;
    void SetUp() override {
        KitTest::SetUp();
        folders = std::make_unique<TempFolders>("locbrowser");
        Localization::get().reset();
        Localization::get().setTableFolder(folders->content.string());
    }
    void TearDown() override {
        Localization::get().reset();
        folders.reset();
        KitTest::TearDown();
    }
    void tables(const std::string& main, const std::string& fonts) {
        TempFolders::write(folders->content / "MainTable.json", main);
        TempFolders::write(folders->content / "FontTable.json", fonts);
    }
    // Call tables() before this, since loading starts as soon as the root is activated. The
    // returned component, dd and rows stay valid for the rest of the test.
    LocalizationTest* build() {
        Object* root = staging();
        Canvas* canvas = makeCanvas();
        canvas->object().transform().setParent(&root->transform());
        RectTransform* keys = makeRect("Keys", &canvas->transform(), {300, 60});
        // With centred anchors and pivots the box covers y 220 to 280, inside the screen's half
        // height of 300 and clear of the rows, which reach up to 200, so a tap lands on it.
        keys->setAnchoredPosition({0, 250});
        keys->object().addComponent<Image>();
        dd = keys->object().addComponent<Dropdown>();
        rows = &makeRect("Rows", &canvas->transform(), {600, 400})->object();
        RectTransform* templ = makeRect("Row", &canvas->transform(), {600, 50});
        makeRect("Language", templ)->object().addComponent<Text>();
        makeRect("Value", templ)->object().addComponent<Text>();
        // The template is switched off and sits beside the container, not in it, so childCount()
        // counts only generated rows.
        templ->object().setActive(false);
        auto* b = root->addComponent<LocalizationTest>();
        b->_dropdown = dd;
        b->_localizedTextTemplate = &templ->object();
        b->_content = &rows->transform();
        root->setActive(true);
        frames(8);  // the table loads, then each row's request completes
        return b;
    }
    // Child 0 of a row is the language label and child 1 the value, following the order in which
    // the template's children are made.
    std::string rowText(int i, int child) {
        return rows->transform().child(i)->child(child)->object().getComponent<Text>()->text();
    }
};

const char* kMain = R"({"languages": ["en", "fr", "ar"],
  "entries": {"hello": {"en": "Hello", "fr": "Bonjour", "ar": "مرحبا"},
              "bye": {"en": "Bye", "fr": "Au revoir", "ar": "وداعا"}}})";

// Keys and rows must keep the order of the table, so the first key "hello" is on show without
// anything being chosen.
TEST_F(LocalizationBrowserTest, ThreeLanguagesGiveThreeRowsWithTheFirstKey) {
    tables(kMain, R"({"fonts": {"ar": "NotoSansArabic-Regular", "fr": "DejaVuSans"}})");
    auto* b = build();
    EXPECT_EQ(b->_keys, (std::vector<std::string>{"hello", "bye"}));
    ASSERT_EQ(dd->options.size(), 2u);
    ASSERT_EQ(rows->transform().childCount(), 3);
    EXPECT_EQ(rowText(0, 1), "Hello");
    EXPECT_EQ(rowText(1, 1), "Bonjour");
    EXPECT_EQ(rowText(2, 1), "مرحبا");
    // The label's exact wording is left open; only its ": " separator is checked.
    EXPECT_NE(rowText(1, 0).find(": "), std::string::npos);
}

TEST_F(LocalizationBrowserTest, ChoosingAnotherKeyInTheListUpdatesEveryRowsTextAndFont) {
    // The content pack's form: a string table whose key "font" names each locale's font.
    tables(kMain, R"({"languages": ["en", "fr", "ar"],
                      "entries": {"font": {"ar": "NotoSansArabic-Regular", "fr": "DejaVuSans"}}})");
    build();
    Text* en = rows->transform().child(0)->child(1)->object().getComponent<Text>();
    // Kept for comparison, because a language without a font entry must go on using the font it
    // had.
    auto enFont = en->font();
    log::Capture logs;
    // The choice is made through real taps: the first opens the list, and after a few frames the
    // second hits an item. Items count from 0, so "Item 1" is the second key, "bye".
    ASSERT_TRUE(input::tapObject("Keys"));
    frames(3);
    ASSERT_TRUE(input::tapObject("Dropdown List/Item 1"));
    frames(5);
    EXPECT_EQ(dd->value(), 1);
    EXPECT_EQ(rowText(0, 1), "Bye");
    EXPECT_EQ(rowText(1, 1), "Au revoir");
    EXPECT_EQ(rowText(2, 1), "وداعا");
    EXPECT_EQ(en->font(), enFont) << "English has no font entry: kept";
    EXPECT_TRUE(logs.contains("for en"));
    Text* ar = rows->transform().child(2)->child(1)->object().getComponent<Text>();
    ASSERT_TRUE(ar->font());
}

// The table loads but has no entries, so no row may be built and the log must name the table.
TEST_F(LocalizationBrowserTest, ATableWithoutKeysShowsNoRows) {
    tables(R"({"languages": ["en"], "entries": {}})", R"({"fonts": {}})");
    log::Capture logs;
    build();
    EXPECT_EQ(rows->transform().childCount(), 0);
    EXPECT_TRUE(logs.contains("MainTable"));
}

}  // namespace
