#include <filesystem>

#include "engine/assets/Catalog.hpp"
#include "engine/platform/Preferences.hpp"
#include "foundation/PreferencesHandler.hpp"
#include "foundation/StorageManager.hpp"
#include "support/EngineTest.hpp"
#include "support/TempFolders.hpp"

using Library::Extensions::StorageManager;
using Plovik::PreferencesHandler;
using Plovik::PrefsAttribute;
namespace fs = std::filesystem;

class Storage : public EngineTest {
  protected:
    std::unique_ptr<TempFolders> dirs;
    void SetUp() override {
        EngineTest::SetUp();
        dirs = std::make_unique<TempFolders>("storage");
        TempFolders::write(dirs->content / "catalog.json", R"({"format":1,"locations":[]})");
        TempFolders::write(dirs->content / "resources/Storage/v1.2/list.json", "packaged list");
        TempFolders::write(dirs->content / "resources/Storage/Lists/apps.json", "packaged apps");
        ASSERT_TRUE(engine::Catalog::get().open(dirs->content.string()));
        engine::Preferences::reload();
    }
    void TearDown() override {
        dirs.reset();
        EngineTest::TearDown();
    }
};

TEST_F(Storage, ReadNowFallsBackFromStoredToPackagedToDefault) {
    struct Case {
        const char* file;
        const char* expected;
    };
    EXPECT_TRUE(StorageManager::Write("Lists/apps.json", "stored apps"));
    for (Case c : {Case{"Lists/apps.json", "stored apps"}, Case{"v1.2/list.json", "packaged list"},
                   Case{"Lists/none.json", "fallback"}}) {
        EXPECT_EQ(StorageManager::ReadNow(c.file, "fallback"), c.expected) << c.file;
    }
    EXPECT_EQ(StorageManager::ReadNow("missing.txt", ""), "");
}

TEST_F(Storage, WriteCreatesFoldersReplacesAndRefusesEscapes) {
    EXPECT_TRUE(StorageManager::Write("MoreApps/icon.png", std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(StorageManager::Write("MoreApps/icon.png", std::vector<uint8_t>{4}));
    EXPECT_EQ(StorageManager::ReadBytes("MoreApps/icon.png"), std::vector<uint8_t>{4});
    EXPECT_TRUE(fs::exists(dirs->data / "Storage/MoreApps/icon.png"));
    engine::log::Capture cap;
    for (const std::string& bad :
         {std::string("../escape.txt"), std::string("a/../../escape.txt"), std::string("nul\0x", 5)}) {
        EXPECT_FALSE(StorageManager::Write(bad, "x")) << bad;
    }
    EXPECT_FALSE(fs::exists(dirs->data / "escape.txt"));
    // A backslash is part of a file name, not a separator.
    EXPECT_TRUE(StorageManager::Write("ColoringPagesNormal\\Birds/Birds_1.txt", "ok"));
    EXPECT_TRUE(fs::exists(dirs->data / "Storage/ColoringPagesNormal\\Birds/Birds_1.txt"));
}

TEST_F(Storage, EraseEverythingKeepsSubFolders) {
    StorageManager::Write("top.txt", "a");
    StorageManager::Write("sub/inner.txt", "b");
    StorageManager::EraseEverything();
    EXPECT_FALSE(StorageManager::IsFileExist("top.txt"));
    EXPECT_EQ(StorageManager::ReadNow("sub/inner.txt", ""), "b");
}

TEST_F(Storage, DeleteAndFullPath) {
    StorageManager::Write("only_here.txt", "a");
    EXPECT_FALSE(StorageManager::GetFullPath("only_here.txt").empty());
    EXPECT_TRUE(StorageManager::Delete("only_here.txt"));
    EXPECT_FALSE(StorageManager::Delete("only_here.txt"));
    engine::log::Capture cap;
    EXPECT_EQ(StorageManager::GetFullPath("only_here.txt"), "");
    EXPECT_TRUE(cap.contains(" Doesn't exist"));
    StorageManager::Write("dir/a.txt", "a");
    EXPECT_TRUE(StorageManager::DeleteDirectory("dir"));
    EXPECT_FALSE(StorageManager::DeleteDirectory("dir"));
}

TEST_F(Storage, SoundSwitchesDefaultOnAndReadOnlyOneAsOn) {
    EXPECT_TRUE(PreferencesHandler::GetStatus(PrefsAttribute::MusicStatus));
    EXPECT_EQ(engine::Preferences::getInt("music", -1), 1);
    PreferencesHandler::SetPrefValue(PrefsAttribute::MusicStatus, false);
    EXPECT_FALSE(PreferencesHandler::GetStatus(PrefsAttribute::MusicStatus));
    engine::Preferences::reload();
    EXPECT_EQ(engine::Preferences::getInt("music", -1), 0);
    engine::Preferences::setInt("sounds", 2);
    EXPECT_FALSE(PreferencesHandler::GetStatus(PrefsAttribute::SoundsStatus));
}
