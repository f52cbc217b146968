/*
 * Checks that text tables load in the background, that look-ups follow the selected locale, and
 * that bad tables or names yield empty text. Each test runs against small JSON tables written to a
 * temporary folder, with the system language overridden to French. The shared Localization
 * instance is pointed at that folder in SetUp and away from it in TearDown. Since loading finishes
 * on a later frame, the tests look once before frames() to see the pending state and again after
 * it to see the result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.hpp"
#include "engine/platform/Localization.hpp"
#include "support/EngineTest.hpp"

using namespace engine;

namespace {

class LocalizationTest : public EngineTest {
  protected:
    std::filesystem::path dir_;
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        dir_ = std::filesystem::temp_directory_path() / ("loc_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // The gaps are deliberate: "gallery" has no Arabic text and "back" has only English, which
        // the missing-translation checks rely on. The temporary stream closes at the end of the
        // statement, so the file is complete before anything reads it.
        std::ofstream(dir_ / "MainTable.json") << R"({"languages": ["en", "ar", "fr"],
            "entries": {
              "play": {"en": "Play", "ar": "\u0627\u0644\u0639\u0628", "fr": "Jouer"},
              "gallery": {"en": "Gallery", "fr": "Galerie"},
              "back": {"en": "Back"}}})";
        std::ofstream(dir_ / "FontTable.json")
            << R"({"fonts": {"ar": "NotoSansArabic-Regular", "en": "DejaVuSans"}})";
        Localization::get().setTableFolder(dir_.string());
        Localization::get().setSystemLocaleOverride("fr");
    }
    void TearDown() override {
        // The instance outlives the test, so its settings are changed back before the folder they
        // refer to is deleted.
        Localization::get().setSystemLocaleOverride("");
        Localization::get().setTableFolder("");
        std::filesystem::remove_all(dir_);
        EngineTest::TearDown();
    }
    // What a caller shows: the table's text, or its English fallback while the table is not there.
    static std::string shown(const std::string& key, const std::string& english) {
        // Empty text means either "still loading" or "no such translation", so the English
        // fallback covers both.
        std::string s = Localization::get().getLocalizedString("MainTable", key);
        return s.empty() ? english : s;
    }
};

TEST_F(LocalizationTest, LookUpIsEmptyWhileLoadingThenGivesTheLocaleText) {
    auto& loc = Localization::get();
    EXPECT_EQ(loc.selectedLocale(), "fr") << "the system language when the tables have it";
    // No loadTable() call comes before this, yet the table is reported as loading on the next line
    // and is ready one frame later.
    EXPECT_EQ(loc.getLocalizedString("MainTable", "play"), "");
    EXPECT_TRUE(loc.isTableLoading("MainTable"));
    EXPECT_EQ(shown("play", "Play"), "Play") << "the caller's English fallback shows while loading";
    EXPECT_TRUE(loc.keys("MainTable").empty());
    frames(1);
    EXPECT_TRUE(loc.isTableLoaded("MainTable"));
    EXPECT_EQ(shown("play", "Play"), "Jouer");
    // The look-up itself does not fall back to the English "Back"; that choice is left to the
    // caller, as in shown().
    EXPECT_EQ(loc.getLocalizedString("MainTable", "back"), "") << "no French text for this key";
    EXPECT_EQ(loc.getLocalizedString("MainTable", "nope"), "");
    // Keys come back in file order, not sorted, and include "back" although it has no French text.
    EXPECT_EQ(loc.keys("MainTable"), (std::vector<std::string>{"play", "gallery", "back"}));
}

TEST_F(LocalizationTest, LocaleFallsBackToEnglishAndChangesAtRunTimeWithAnEvent) {
    auto& loc = Localization::get();
    // "ja" is not among the table's languages, so "en" is selected instead.
    loc.setSystemLocaleOverride("ja");
    EXPECT_EQ(loc.selectedLocale(), "en");
    ASSERT_EQ(loc.availableLocales().size(), 3u);
    EXPECT_EQ(loc.availableLocales()[1].code, "ar");
    EXPECT_EQ(loc.availableLocales()[2].displayName, "Fran\u00e7ais");
    // The table is loaded beforehand so that the Arabic text can be read straight after the
    // switch, with no frame in between.
    loc.loadTable("MainTable");
    frames(1);
    std::vector<std::string> changes;
    loc.selectedLocaleChanged.add([&](const std::string& c) { changes.push_back(c); });
    EXPECT_TRUE(loc.setSelectedLocale("ar"));
    EXPECT_EQ(loc.getLocalizedString("MainTable", "play"), "\u0627\u0644\u0639\u0628");
    {
        log::Capture capture;
        // An unknown locale is refused without raising the event, so `changes` below holds only
        // "ar".
        EXPECT_FALSE(loc.setSelectedLocale("xx"));
    }
    EXPECT_EQ(changes, (std::vector<std::string>{"ar"}));
}

TEST_F(LocalizationTest, PerLocaleRequestsCompleteOnALaterFrameAndFontTableMapsLocales) {
    auto& loc = Localization::get();
    auto req = loc.requestString("MainTable", "gallery", "fr");
    // A request for a translation that does not exist still completes, but as a failure, so a
    // caller waiting on isDone() is not left hanging.
    auto missing = loc.requestString("MainTable", "gallery", "ar");
    EXPECT_FALSE(req->isDone());
    EXPECT_EQ(loc.fontForLocale("ar"), "");
    frames(1);
    ASSERT_TRUE(req->isDone());
    EXPECT_TRUE(req->succeeded());
    EXPECT_EQ(req->result(), "Galerie");
    EXPECT_TRUE(missing->isDone());
    EXPECT_FALSE(missing->succeeded());
    // Releasing a request drops its text, so a caller has to copy the result before this.
    req->release();
    EXPECT_EQ(req->result(), "");
    EXPECT_EQ(loc.fontForLocale("ar"), "NotoSansArabic-Regular");
    // The font table lists only "ar" and "en"; a locale without an entry gives an empty name.
    EXPECT_EQ(loc.fontForLocale("fr"), "");
}

TEST_F(LocalizationTest, BrokenTableLogsAndKeepsLookUpsEmpty) {
    std::ofstream(dir_ / "Broken.json") << "{ not json";
    auto& loc = Localization::get();
    log::Capture capture;
    loc.loadTable("Broken");
    frames(2);
    EXPECT_FALSE(loc.isTableLoaded("Broken"));
    EXPECT_EQ(loc.getLocalizedString("Broken", "x"), "");
}

TEST_F(LocalizationTest, TableNamesThatLeaveTheTablesFolderAreRefused) {
    // A readable table beside the folder, named from content with "..".
    const auto outside = dir_.parent_path() / ("loc_outside_" + std::to_string(::getpid()) + ".json");
    // This table is valid JSON with an entry for "k", so the empty look-up below cannot be put
    // down to a missing or broken file.
    std::ofstream(outside) << R"({"languages": ["en"], "entries": {"k": {"en": "outside"}}})";
    auto& loc = Localization::get();
    log::Capture capture;
    // Table names carry no extension, so stem() drops ".json" and the name becomes
    // "../loc_outside_" followed by the process id.
    const std::string name = "../" + outside.stem().string();
    loc.loadTable(name);
    frames(2);
    EXPECT_FALSE(loc.isTableLoaded(name));
    EXPECT_EQ(loc.getLocalizedString(name, "k"), "");
    EXPECT_TRUE(capture.contains(LogLevel::Error, "leaves the content folder"));
    // The file lies beside dir_, not in it, so TearDown would not remove it.
    std::filesystem::remove(outside);
}

}  // namespace
