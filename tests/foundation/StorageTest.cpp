/*
 * Checks file storage and the sound preferences against temporary folders. Stored files live under
 * Storage in the data folder, while packaged ones lie in the content folder under resources or
 * streaming. Reads try the stored file, then the packaged one, then the caller's default, whereas
 * writes and deletes reach only the data folder. SetUp creates the folders and opens the catalog
 * before a test touches storage, and TearDown removes the folders again.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/Catalog.hpp"
#include "engine/core/Log.hpp"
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
        // A catalog with no locations is enough for open to succeed, so the packaged files are
        // found by path and not by a catalog entry.
        TempFolders::write(dirs->content / "catalog.json", R"({"format":1,"locations":[]})");
        TempFolders::write(dirs->content / "resources/Storage/v1.2/list.json", "packaged list");
        TempFolders::write(dirs->content / "resources/Storage/Lists/apps.json", "packaged apps");
        ASSERT_TRUE(engine::Catalog::get().open(dirs->content.string()));
        // Reads the preferences again now that the folders are new, so values from an earlier test
        // do not carry over.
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
    // apps.json exists both stored and packaged, so the stored text must win. The file under v1.2
    // exists only as packaged, and its folder name contains a dot that must not be taken for a
    // file extension. none.json exists in neither place and gives the default.
    for (Case c : {Case{"Lists/apps.json", "stored apps"}, Case{"v1.2/list.json", "packaged list"},
                   Case{"Lists/none.json", "fallback"}}) {
        EXPECT_EQ(StorageManager::ReadNow(c.file, "fallback"), c.expected) << c.file;
    }
    EXPECT_EQ(StorageManager::ReadNow("missing.txt", ""), "");
}

TEST_F(Storage, WriteCreatesFoldersReplacesAndRefusesEscapes) {
    EXPECT_TRUE(StorageManager::Write("MoreApps/icon.png", std::vector<uint8_t>{1, 2, 3}));
    // The second content is shorter on purpose: reading back exactly {4} shows that the old three
    // bytes were replaced, with no tail left over.
    EXPECT_TRUE(StorageManager::Write("MoreApps/icon.png", std::vector<uint8_t>{4}));
    EXPECT_EQ(StorageManager::ReadBytes("MoreApps/icon.png"), std::vector<uint8_t>{4});
    EXPECT_TRUE(fs::exists(dirs->data / "Storage/MoreApps/icon.png"));
    engine::log::Capture cap;
    // The second name enters a folder before climbing out: "a/.." cancels out and the remaining
    // ".." leaves the storage folder. The third is built with an explicit length of 5, because
    // without it the string would end at the zero byte and become a plain "nul".
    for (const std::string& bad :
         {std::string("../escape.txt"), std::string("a/../../escape.txt"), std::string("nul\0x", 5)}) {
        EXPECT_FALSE(StorageManager::Write(bad, "x")) << bad;
    }
    // One level above Storage is the data folder, so this is where "../escape.txt" would have
    // landed.
    EXPECT_FALSE(fs::exists(dirs->data / "escape.txt"));
    // A backslash is part of a file name, not a separator.
    EXPECT_TRUE(StorageManager::Write("ColoringPagesNormal\\Birds/Birds_1.txt", "ok"));
    EXPECT_TRUE(fs::exists(dirs->data / "Storage/ColoringPagesNormal\\Birds/Birds_1.txt"));
}

TEST_F(Storage, EraseEverythingKeepsSubFolders) {
    StorageManager::Write("top.txt", "a");
    StorageManager::Write("sub/inner.txt", "b");
    // Removes the files directly in the storage folder, but neither sub-folders nor what they
    // hold.
    StorageManager::EraseEverything();
    EXPECT_FALSE(StorageManager::IsFileExist("top.txt"));
    EXPECT_EQ(StorageManager::ReadNow("sub/inner.txt", ""), "b");
}

TEST_F(Storage, DeleteAndFullPath) {
    StorageManager::Write("only_here.txt", "a");
    EXPECT_FALSE(StorageManager::GetFullPath("only_here.txt").empty());
    EXPECT_TRUE(StorageManager::Delete("only_here.txt"));
    // The second call finds nothing to remove and reports that with false.
    EXPECT_FALSE(StorageManager::Delete("only_here.txt"));
    engine::log::Capture cap;
    // A missing file gives an empty path and a log line, not an exception.
    EXPECT_EQ(StorageManager::GetFullPath("only_here.txt"), "");
    EXPECT_TRUE(cap.contains(" Doesn't exist"));
    StorageManager::Write("dir/a.txt", "a");
    // The folder is removed together with the file inside it.
    EXPECT_TRUE(StorageManager::DeleteDirectory("dir"));
    EXPECT_FALSE(StorageManager::DeleteDirectory("dir"));
}

// A relative name means the storage folder only; an absolute path is taken as given when it lies in
// the data folders. The data folder's own "SaveFiles" and a file beside the storage folder are never
// reached by a relative name.
TEST_F(Storage, NamesReachTheStorageFolderOnlyUnlessGivenInFull) {
    const fs::path outside = dirs->root / "outside.txt";
    struct Case {
        const char* name;
        std::string path;
        bool isFile;
        bool exists;       // IsFileExist (files) or the folder is found (folders)
        fs::path deleted;  // what Delete/DeleteDirectory removes; empty: nothing
    };
    // Run again for each case, because the case before may have deleted one of these files. This
    // keeps the cases independent of their order.
    auto setUpFiles = [&] {
        TempFolders::write(dirs->data / "SaveFiles/Birds/Birds_1.png", "saved page");
        TempFolders::write(dirs->data / "notes.txt", "beside storage");
        TempFolders::write(dirs->data / "Storage/notes.txt", "stored");
        TempFolders::write(dirs->data / "Storage/SaveFiles/x.txt", "stored copy");
        TempFolders::write(outside, "outside");
    };
    const std::string data = dirs->data.string();
    const std::vector<Case> cases = {
        {"relative file", "notes.txt", true, true, dirs->data / "Storage/notes.txt"},
        {"relative name of a data-folder file", "SaveFiles/Birds/Birds_1.png", true, false, {}},
        {"relative folder", "SaveFiles", false, true, dirs->data / "Storage/SaveFiles"},
        {"absolute inside storage", data + "/Storage/notes.txt", true, true,
         dirs->data / "Storage/notes.txt"},
        {"absolute elsewhere in the data folder", data + "/notes.txt", true, true, dirs->data / "notes.txt"},
        {"absolute outside", outside.string(), true, false, {}},
        {"dot-dot", "../notes.txt", true, false, {}},
        {"dot-dot folder", "../SaveFiles", false, false, {}},
        {"empty file", "", true, false, {}},
        {"empty folder", "", false, false, {}},
    };
    engine::log::Capture cap;  // refusals log a line each
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setUpFiles();
        if (c.isFile) {
            EXPECT_EQ(StorageManager::IsFileExist(c.path), c.exists);
            // Delete must report success exactly when the case names a path that should disappear.
            EXPECT_EQ(StorageManager::Delete(c.path), !c.deleted.empty());
        } else {
            EXPECT_EQ(StorageManager::DeleteDirectory(c.path), !c.deleted.empty());
        }
        // Every watched path must survive except the one named in deleted. For the relative folder
        // "SaveFiles" only Storage/SaveFiles may go, and the saved page of the same folder name in
        // the data folder stays. An empty deleted path equals none of these, so then all of them
        // must remain.
        for (const fs::path& p :
             {dirs->data / "SaveFiles/Birds/Birds_1.png", dirs->data / "notes.txt",
              dirs->data / "Storage/notes.txt", dirs->data / "Storage/SaveFiles", outside})
            EXPECT_EQ(fs::exists(p), p != c.deleted) << p;
        // An empty folder name would resolve to the storage folder itself, so this guards against
        // deleting everything.
        EXPECT_TRUE(fs::exists(dirs->data / "Storage")) << "the storage folder itself stays";
    }
}

// A packaged storage file is found by its relative name, after the stored one is gone.
TEST_F(Storage, ExistenceLooksInThePackagedStorageFolderToo) {
    TempFolders::write(dirs->content / "streaming/Storage/Json/list.json", "packaged");
    EXPECT_TRUE(StorageManager::IsFileExist("Json/list.json"));
    EXPECT_FALSE(StorageManager::Delete("Json/list.json"));  // packaged files are read only
    // A packaged file can also be named by its full path, even though it lies outside the data
    // folder.
    EXPECT_TRUE(StorageManager::IsFileExist((dirs->content / "streaming/Storage/Json/list.json").string()));
    // Compared as paths and not as text, so a doubled separator would not make the test fail.
    EXPECT_EQ(fs::path(StorageManager::GetFullPath("Json/list.json")),
              dirs->content / "streaming/Storage/Json/list.json");
    // The stored copy comes first once there is one.
    StorageManager::Write("Json/list.json", "stored");
    EXPECT_EQ(fs::path(StorageManager::GetFullPath("Json/list.json")), dirs->data / "Storage/Json/list.json");
}

TEST_F(Storage, SoundSwitchesDefaultOnAndReadOnlyOneAsOn) {
    // The first read of a missing switch returns on and also stores 1. The next line proves the
    // storing, since a key still missing would give -1.
    EXPECT_TRUE(PreferencesHandler::GetStatus(PrefsAttribute::MusicStatus));
    EXPECT_EQ(engine::Preferences::getInt("music", -1), 1);
    PreferencesHandler::SetPrefValue(PrefsAttribute::MusicStatus, false);
    EXPECT_FALSE(PreferencesHandler::GetStatus(PrefsAttribute::MusicStatus));
    // Reloading drops the values in memory, so the 0 read afterwards must have been saved.
    engine::Preferences::reload();
    EXPECT_EQ(engine::Preferences::getInt("music", -1), 0);
    // Only 1 counts as on, so a stored 2 reads as off and not as a general non-zero true.
    engine::Preferences::setInt("sounds", 2);
    EXPECT_FALSE(PreferencesHandler::GetStatus(PrefsAttribute::SoundsStatus));
}
