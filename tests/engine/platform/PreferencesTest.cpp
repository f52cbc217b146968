/*
 * Checks a typed key-value store that lives in memory and is backed by one JSON file in the
 * persistent data folder. Setters and deletes change only the memory copy; save() writes it out,
 * and reload() drops it and reads the file again, so a save followed by a reload shows what really
 * reached the disk. The store is static state shared by the tests, so the fixture renews it before
 * each one. Bad files are planted as text before a reload, and a failing disk is played by a write
 * hook.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "PlatformFixture.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/FileSystem.hpp"
#include "engine/platform/Preferences.hpp"

using namespace engine;
namespace P = engine::Preferences;

class PreferencesTest : public PlatformFolders {
  protected:
    void SetUp() override {
        PlatformFolders::SetUp();
        // Runs after the base SetUp so that the store is read from this test's folder and values
        // left in memory by an earlier test are gone.
        P::reload();
    }
};

TEST_F(PreferencesTest, SetIsVisibleAtOnceAndWrongTypesGiveTheDefault) {
    EXPECT_FALSE(P::hasKey("music"));
    EXPECT_EQ(P::getInt("music", 1), 1);
    P::setInt("music", 0);
    EXPECT_TRUE(P::hasKey("music"));
    EXPECT_EQ(P::getInt("music", 1), 0);

    P::setFloat("volume", 0.75f);
    P::setString("name", "Ana");
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        std::string asString;
    };
    // Each row reads one key through all three getters. Nothing is converted between types:
    // "volume" holds 0.75, yet getInt gives the default -1 and not 0.
    const Case cases[] = {
        {"music", 0, -1.f, "dflt"},
        {"volume", -1, 0.75f, "dflt"},
        {"name", -1, -1.f, "Ana"},
        {"missing", -1, -1.f, "dflt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(P::getInt(c.key, -1), c.asInt) << c.key;
        EXPECT_EQ(P::getFloat(c.key, -1.f), c.asFloat) << c.key;
        EXPECT_EQ(P::getString(c.key, "dflt"), c.asString) << c.key;
    }
    P::setString("music", "on");  // a new type replaces the old value
    EXPECT_EQ(P::getInt("music", 7), 7);
    P::deleteKey("music");
    EXPECT_FALSE(P::hasKey("music"));
    P::deleteKey("music");  // deleting a missing key is harmless
}

TEST_F(PreferencesTest, SaveWritesOneJsonFileThatAReloadReads) {
    P::setInt("Scroll_animals", 3);
    P::setFloat("exact", 0.1f);
    P::setFloat("whole", 2.f);  // stays a float, not an int
    // C3 A9 is one accented letter in UTF-8. With the quotes and the newline, the text must
    // survive JSON escaping byte for byte.
    P::setString("unicode", "\xC3\xA9t\xC3\xA9 \"quoted\"\n");
    P::setString("", "empty key");
    ASSERT_TRUE(P::save());
    EXPECT_TRUE(std::filesystem::exists(base_ / "data" / P::kFileName));
    P::reload();
    EXPECT_EQ(P::getInt("Scroll_animals"), 3);
    EXPECT_EQ(P::getFloat("exact"), 0.1f);
    EXPECT_EQ(P::getFloat("whole"), 2.f);
    EXPECT_EQ(P::getInt("whole", -1), -1);
    EXPECT_EQ(P::getString("unicode"), "\xC3\xA9t\xC3\xA9 \"quoted\"\n");
    EXPECT_EQ(P::getString(""), "empty key");
}

TEST_F(PreferencesTest, UnsavedChangesAreLostOnReload) {
    P::setInt("kept", 1);
    ASSERT_TRUE(P::save());
    P::setInt("lost", 2);
    // Both kinds of unsaved change are undone: the new key vanishes and the deleted one comes back
    // from the file.
    P::deleteKey("kept");
    P::reload();
    EXPECT_TRUE(P::hasKey("kept"));
    EXPECT_FALSE(P::hasKey("lost"));
}

TEST_F(PreferencesTest, DeleteAllIsSavedToo) {
    P::setInt("a", 1);
    ASSERT_TRUE(P::save());
    P::deleteAll();
    // Without this second save the file would still hold "a" and the reload would bring it back.
    ASSERT_TRUE(P::save());
    P::reload();
    EXPECT_FALSE(P::hasKey("a"));
}

TEST_F(PreferencesTest, ACorruptFileStartsEmptyAndIsReplacedOnSave) {
    plant(data_ + "/" + P::kFileName, "{not json");
    log::Capture capture;
    P::reload();
    EXPECT_TRUE(capture.contains(LogLevel::Error, P::kFileName));
    EXPECT_FALSE(P::hasKey("a"));
    P::setInt("a", 5);
    ASSERT_TRUE(P::save());
    P::reload();
    EXPECT_EQ(P::getInt("a"), 5);
}

TEST_F(PreferencesTest, MalformedEntriesAreLoggedAndHugeIntegersNeverWrap) {
    // One bad entry does not cost the others: "ok" still loads. The huge value is 2^64 - 1, whose
    // bits read as a signed 64-bit integer would be -1.
    plant(data_ + "/" + P::kFileName, R"({"ok": {"type": "int", "value": 3}, "bare": 3,
        "huge": {"type": "int", "value": 18446744073709551615}, "typeless": {"value": 1}})");
    log::Capture capture;
    P::reload();
    EXPECT_EQ(P::getInt("ok"), 3);
    EXPECT_EQ(P::getInt("huge", 5), 5) << "an integer past the range reads as the default, not as -1";
    for (const char* key : {"'bare'", "'huge'", "'typeless'"})
        EXPECT_TRUE(capture.contains(LogLevel::Warning, key)) << key;
}

TEST_F(PreferencesTest, AFailedSaveKeepsTheOldFileAndTheValues) {
    P::setInt("a", 1);
    ASSERT_TRUE(P::save());
    // The hook answers true for every path, which makes the write fail. It has to be cleared again
    // before the last save, which must succeed.
    FileSystem::setWriteFaultForTests([](const std::string&) { return true; });
    P::setInt("a", 2);
    log::Capture capture;
    EXPECT_FALSE(P::save());
    FileSystem::setWriteFaultForTests({});
    EXPECT_EQ(P::getInt("a"), 2);  // still in memory, saved by the next save
    EXPECT_EQ(FileSystem::readText(P::kFileName).value.find("2"), std::string::npos);
    ASSERT_TRUE(P::save());
    P::reload();
    EXPECT_EQ(P::getInt("a"), 2);
}

TEST_F(PreferencesTest, ANewPersistentFolderBringsItsOwnValues) {
    P::setInt("a", 1);
    ASSERT_TRUE(P::save());
    std::filesystem::create_directories(base_ / "other");
    Paths::setPersistentDataPath((base_ / "other").string());
    // No reload() is needed after a folder change: the next access already answers from the new,
    // empty folder, and switching back finds the saved 1.
    EXPECT_FALSE(P::hasKey("a"));
    Paths::setPersistentDataPath(data_);
    EXPECT_EQ(P::getInt("a"), 1);
}
