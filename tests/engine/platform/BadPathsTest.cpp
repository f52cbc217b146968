// Writes that a damaged data folder must not redirect: symbolic links out of it, long names, and the
// temporary files of writes cut short.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.hpp"
#include "engine/image/Png.hpp"
#include "engine/platform/FileSystem.hpp"
#include "support/EngineTest.hpp"
#include "support/TempFolders.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Gives each test a temporary data folder and, beside it, an outside folder that stands for
// whatever a link might lead to.
class BadPathsTest : public EngineTest {
  protected:
    TempFolders folders{"bad_paths_test"};
    // Built from folders.root, so it has to be declared after folders.
    fs::path outside = folders.root / "outside";
    void SetUp() override {
        EngineTest::SetUp();
        fs::create_directories(outside);
    }
};

TEST_F(BadPathsTest, WritesThroughASymbolicLinkOutOfTheDataFolderAreRefused) {
    fs::create_directory_symlink(outside, folders.data / "SaveFiles");
    // The link's target does not exist yet, so a write that followed the link would create it and
    // the check for an empty outside folder would notice.
    fs::create_symlink(outside / "prefs.json", folders.data / "prefs.json");
    const std::uint8_t bytes[] = {1, 2, 3};
    log::Capture logs;
    EXPECT_FALSE(FileSystem::writeText("SaveFiles/page.png", "x").ok());
    // The missing subfolder must not be created through the link before the write is refused.
    EXPECT_FALSE(FileSystem::writeText("SaveFiles/deeper/page.png", "x").ok());
    EXPECT_FALSE(writeFileAtomic((folders.data / "SaveFiles/page2.png").string(), bytes));
    EXPECT_TRUE(logs.contains(LogLevel::Error, "symbolic link"));
    // A link as the file itself is replaced by the new file, not written through.
    EXPECT_TRUE(FileSystem::writeText("prefs.json", "{}").ok());
    EXPECT_FALSE(fs::is_symlink(folders.data / "prefs.json"));
    EXPECT_TRUE(fs::is_empty(outside));
    // An ordinary folder still takes writes.
    EXPECT_TRUE(FileSystem::writeText("Pages/page.png", "x").ok());
}

// Covers a link as the file itself and a link as a parent folder, each through the blocking and
// the asynchronous read. Unlike a write, a read has nothing to replace, so a linked file is
// refused too.
TEST_F(BadPathsTest, ReadsThroughASymbolicLinkOutOfTheDataFolderAreRefused) {
    std::ofstream(outside / "secret.json") << "{}";
    fs::create_symlink(outside / "secret.json", folders.data / "preferences.json");
    fs::create_directory_symlink(outside, folders.data / "Linked");
    log::Capture logs;
    for (const char* path : {"preferences.json", "Linked/secret.json"}) {
        auto r = FileSystem::readText(path);
        EXPECT_EQ(r.error, FileError::Refused) << path;
        EXPECT_TRUE(r.value.empty()) << path;
        auto async = FileSystem::readBytesAsync(path);
        ASSERT_TRUE(async.wait(10));
        EXPECT_EQ(async.result().error, FileError::Refused) << path;
    }
    EXPECT_TRUE(logs.contains(LogLevel::Error, "leaves the data folder"));
    std::ofstream(folders.data / "own.json") << "{}";
    EXPECT_TRUE(FileSystem::readText("own.json"));
}

TEST_F(BadPathsTest, ALongLegalFileNameCanBeSaved) {
    // Common file systems allow 255 bytes in a name. Adding a suffix to 250 could pass that limit,
    // so the temporary name must not be built from the target's name.
    const std::string name(250, 'p');
    EXPECT_TRUE(FileSystem::writeText("SaveFiles/" + name, "page").ok());
    EXPECT_EQ(FileSystem::readText("SaveFiles/" + name).value, "page");
    const std::uint8_t bytes[] = {1, 2, 3};
    EXPECT_TRUE(
        writeFileAtomic((folders.data / "SaveFiles" / (name.substr(0, 246) + ".png")).string(), bytes));
    // The temporary name has a fixed length of 23: six characters of ".~tmp-", eight hex digits, a
    // dash and eight more.
    EXPECT_EQ(FileSystem::temporaryPathFor("/d/" + name).size(), std::string("/d/").size() + 23);
}

// A temporary name carries its writer's process id in hex, which lets the sweep tell leftovers
// from files still being written. It also has to reach subfolders, as stale2 shows.
TEST_F(BadPathsTest, StaleTemporaryFilesOfGoneWritersAreSweptAtStart) {
    // Process ids above the kernel's limit belong to no live process.
    const fs::path stale1 = folders.data / ".~tmp-7ffffff0-00000001";
    const fs::path stale2 = folders.data / "SaveFiles" / ".~tmp-7ffffff1-0000000a";
    char mine[32];
    // This process is alive, so a file bearing its id must survive the sweep.
    std::snprintf(mine, sizeof mine, ".~tmp-%08x-00000002", static_cast<unsigned>(::getpid()));
    const fs::path live = folders.data / mine;
    // Looks temporary but does not follow the naming pattern, so it counts as the user's own file.
    const fs::path ordinary = folders.data / ".page.png.tmp";
    for (const auto& p : {stale1, stale2, live, ordinary}) TempFolders::write(p, "half a page");
    log::Capture logs;
    EXPECT_EQ(FileSystem::sweepStaleTemporaries(), 2);
    EXPECT_TRUE(logs.contains("removed 2 stale temporary files"));
    EXPECT_FALSE(fs::exists(stale1));
    EXPECT_FALSE(fs::exists(stale2));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(ordinary));
}

}  // namespace
