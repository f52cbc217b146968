/*
 * Checks path joining, the confinement of file access to two root folders, and the reading,
 * writing, listing and deleting built on it. Relative paths are resolved against the persistent or
 * the streaming root, and the streaming root is read-only. Failures come back as typed errors with
 * a log line, so many tests check both. The roots and the write fault hook are shared state: a
 * test that sets the hook must clear it before it writes normally again.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "PlatformFixture.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/FileSystem.hpp"
#include "engine/platform/Paths.hpp"

using namespace engine;
namespace FS = engine::FileSystem;

// One slash goes between two non-empty parts, and none is added beside an empty one. A trailing
// slash on the last part is kept. A backslash is an ordinary character here, so it does not count
// as a separator.
TEST(Paths, JoinAddsExactlyOneSeparator) {
    struct Case {
        const char* a;
        const char* b;
        const char* out;
    };
    for (const Case& c : {Case{"a", "b", "a/b"}, Case{"a/", "b", "a/b"}, Case{"a", "/b", "a/b"},
                          Case{"a/", "/b", "a/b"}, Case{"", "b", "b"}, Case{"a", "", "a"},
                          Case{"/data", "Storage/", "/data/Storage/"}, Case{"x\\", "y", "x\\/y"}}) {
        EXPECT_EQ(Paths::join(c.a, c.b), c.out) << c.a << " + " << c.b;
    }
    EXPECT_EQ(Paths::join("a", "b/", "c"), "a/b/c");
}

TEST(Paths, DesktopFolderUsesXdgDataHomeAndTheAppId) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    // The trailing slash checks that the application id is joined without doubling it.
    setenv("XDG_DATA_HOME", "/xdg/share/", 1);
    EXPECT_EQ(Paths::desktopDataFolder("com.example.app"), "/xdg/share/com.example.app");
    setenv("XDG_DATA_HOME", "relative", 1);  // ignored, as the base directory rules say
    setenv("HOME", "/home/kid", 1);
    EXPECT_EQ(Paths::desktopDataFolder("id"), "/home/kid/.local/share/id");
    // A null result meant the variable was not set at all, which differs from set but empty, so it
    // is removed again instead of being set to "".
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

class FileSystemTest : public PlatformFolders {};

// A ".." component is refused wherever it stands, even in "a/../b", which would stay inside the
// root. Names that merely contain dots, such as "..." or "..a", are ordinary. Control characters
// and embedded zero bytes are refused too.
TEST_F(FileSystemTest, PathConfinement) {
    struct Case {
        std::string path;
        FileRoot root;
        bool forWrite;
        bool allowed;
        std::string resolvesTo;  // relative to the base folder; checked when allowed
    };
    // Absolute paths are matched against both roots whichever root is passed, so the data folder
    // resolves even when Streaming is asked for. The match has to end at a separator, or a sibling
    // such as the data path with "2" appended would pass.
    const std::string d = data_, s = stream_;
    const Case cases[] = {
        {"a.txt", FileRoot::Persistent, true, true, "data/a.txt"},
        {"sub/./b.txt", FileRoot::Persistent, true, true, "data/sub/b.txt"},
        {"sub//b.txt", FileRoot::Persistent, false, true, "data/sub/b.txt"},
        {"", FileRoot::Persistent, false, true, "data"},
        {"...", FileRoot::Persistent, true, true, "data/..."},
        {"..a/b..", FileRoot::Persistent, true, true, "data/..a/b.."},
        {"back\\slash", FileRoot::Persistent, true, true, "data/back\\slash"},
        {"..\\x", FileRoot::Persistent, true, true, "data/..\\x"},
        {"..", FileRoot::Persistent, false, false, ""},
        {"../x", FileRoot::Persistent, false, false, ""},
        {"a/../b", FileRoot::Persistent, false, false, ""},
        {"a/..", FileRoot::Persistent, false, false, ""},
        {std::string("a\0b", 3), FileRoot::Persistent, false, false, ""},
        {"a\nb", FileRoot::Persistent, false, false, ""},
        {"tab\there", FileRoot::Persistent, false, false, ""},
        {"del\x7f", FileRoot::Persistent, false, false, ""},
        {"pic.png", FileRoot::Streaming, false, true, "stream/pic.png"},
        {"pic.png", FileRoot::Streaming, true, false, ""},
        {d + "/x/y.txt", FileRoot::Persistent, true, true, "data/x/y.txt"},
        {d, FileRoot::Persistent, false, true, "data"},
        {d + "/", FileRoot::Streaming, false, true, "data"},
        {s + "/pic.png", FileRoot::Persistent, false, true, "stream/pic.png"},
        {s + "/pic.png", FileRoot::Persistent, true, false, ""},
        {d + "/../stream/x", FileRoot::Persistent, false, false, ""},
        {d + "2/x", FileRoot::Persistent, false, false, ""},  // a sibling sharing the prefix
        {"/etc/passwd", FileRoot::Persistent, false, false, ""},
        {"/", FileRoot::Persistent, false, false, ""},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so the error count below belongs to that case alone.
        log::Capture capture;
        auto r = FS::resolve(c.path, c.root, c.forWrite);
        EXPECT_EQ(r.has_value(), c.allowed) << "'" << c.path << "'";
        EXPECT_EQ(FS::isAllowed(c.path, c.root, c.forWrite), c.allowed) << "'" << c.path << "'";
        // Tests r as well, so a case wrongly refused is reported above and not dereferenced here.
        if (c.allowed && r) {
            EXPECT_EQ(*r, (base_ / c.resolvesTo).string()) << c.path;
        }
        // resolve() and isAllowed() were both called, yet a refused path must leave one error, not
        // two.
        EXPECT_EQ(capture.count(LogLevel::Error), c.allowed ? 0 : 1) << c.path;
    }
}

// An unset root must refuse relative paths rather than let them fall back to the working directory
// or the file system's root.
TEST_F(FileSystemTest, NothingIsAllowedWithoutARoot) {
    Paths::setPersistentDataPath({});
    log::Capture capture;
    EXPECT_FALSE(FS::writeText("a.txt", "x").ok());
    EXPECT_EQ(FS::writeText("a.txt", "x").error, FileError::Refused);
    EXPECT_TRUE(capture.contains(LogLevel::Error, "no persistent data folder"));
}

TEST_F(FileSystemTest, RefusedOperationsTouchNothingAndLogOnce) {
    // Planted by the fixture, since FileSystem itself would refuse to write there.
    plant(base_.string() + "/outside.txt", "keep");
    log::Capture capture;
    auto st = FS::writeText("../outside.txt", "overwritten");
    EXPECT_EQ(st.error, FileError::Refused);
    EXPECT_FALSE(st.message.empty());
    // Counted right after the first refusal, before the calls below add lines of their own.
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
    EXPECT_EQ(FS::deleteFile(base_.string() + "/outside.txt").error, FileError::Refused);
    EXPECT_EQ(FS::deleteFolder("..").error, FileError::Refused);
    EXPECT_EQ(FS::readText("../outside.txt").error, FileError::Refused);
    EXPECT_TRUE(std::filesystem::exists(base_ / "outside.txt"));
    EXPECT_EQ(FS::writeText(stream_ + "/x.txt", "no").error, FileError::Refused);
    // A refused write must not leave an empty or partial file behind either.
    EXPECT_FALSE(std::filesystem::exists(base_ / "stream/x.txt"));
}

TEST_F(FileSystemTest, TextAndBytesRoundTripAndBomIsSkipped) {
    ASSERT_TRUE(FS::writeText("Storage/MoreApps/list.json", "{\"a\":1}").ok());  // folders made
    EXPECT_EQ(FS::readText("Storage/MoreApps/list.json").value, "{\"a\":1}");
    EXPECT_TRUE(FS::fileExists("Storage/MoreApps/list.json"));
    EXPECT_TRUE(FS::folderExists("Storage/MoreApps"));
    // The path exists but is a folder, so it does not count as a file.
    EXPECT_FALSE(FS::fileExists("Storage/MoreApps"));

    // The first three bytes are the UTF-8 byte order mark. Reading as bytes keeps all seven;
    // reading as text drops the mark and returns four, including the zero byte, so text is not cut
    // at a terminator.
    const std::vector<uint8_t> bytes = {0xEF, 0xBB, 0xBF, 'h', 'i', 0, 0xFF};
    ASSERT_TRUE(FS::writeBytes("b.bin", bytes).ok());
    EXPECT_EQ(FS::readBytes("b.bin").value, bytes);  // bytes unchanged
    EXPECT_EQ(FS::readText("b.bin").value, std::string("hi\0\xFF", 4));
    EXPECT_EQ(FS::fileSize("b.bin").value, 7u);

    ASSERT_TRUE(FS::writeText("t.txt", "caf\xC3\xA9").ok());
    // Three ASCII letters plus two bytes for the accented one make five; a mark written in front
    // would make eight.
    EXPECT_EQ(FS::fileSize("t.txt").value, 5u);  // no BOM written
    ASSERT_TRUE(FS::writeText("empty.txt", "").ok());
    // An empty file is a success with an empty value, so callers have to look at ok() or the
    // error, not at the value, to tell it from a missing one.
    auto empty = FS::readText("empty.txt");
    EXPECT_TRUE(empty.ok());
    EXPECT_EQ(empty.value, "");

    plant(stream_ + "/Storage/x.txt", "\xEF\xBB\xBFpacked");
    EXPECT_EQ(FS::readText("Storage/x.txt", FileRoot::Streaming).value, "packed");
    // The default root is Persistent, but an absolute path inside the streaming folder is still
    // found for reading.
    EXPECT_EQ(FS::readText(stream_ + "/Storage/x.txt").value, "packed");
}

TEST_F(FileSystemTest, MissingFilesReportNotFoundWithOneLine) {
    log::Capture capture;
    auto r = FS::readText("nope.txt");
    EXPECT_EQ(r.error, FileError::NotFound);
    // Taken before the calls below, some of which may log lines of their own.
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.contains("nope.txt"));
    EXPECT_FALSE(FS::fileExists("nope.txt"));
    EXPECT_EQ(capture.lines().size(), 1u);  // a plain existence test is silent
    EXPECT_EQ(FS::deleteFile("nope.txt").error, FileError::NotFound);
    EXPECT_EQ(FS::fileSize("nope.txt").error, FileError::NotFound);
    EXPECT_EQ(FS::listFiles("nofolder").error, FileError::NotFound);
    EXPECT_EQ(FS::rename("nope.txt", "other.txt").error, FileError::NotFound);
}

// A write goes to a temporary file that then replaces the target, so a failure on the way must
// leave the old content whole and nothing extra in the folder.
TEST_F(FileSystemTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    ASSERT_TRUE(FS::writeText("save/pic.json", "old").ok());
    // The hook is given the target path and makes the write fail when it returns true.
    FS::setWriteFaultForTests(
        [](const std::string& target) { return target.find("pic.json") != std::string::npos; });
    log::Capture capture;
    auto st = FS::writeText("save/pic.json", "new content");
    EXPECT_EQ(st.error, FileError::IoError);
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
    // Cleared at once, since the writes further down use paths containing "pic.json" and have to
    // fail for their own reasons.
    FS::setWriteFaultForTests({});
    EXPECT_EQ(FS::readText("save/pic.json").value, "old");
    std::vector<std::string> names;
    // Lists the real folder without going through FileSystem, so a leftover temporary file would
    // show up.
    for (auto& e : std::filesystem::directory_iterator(base_ / "data/save"))
        names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"pic.json"});

    // A folder where the file should go: the write fails and the folder stays.
    ASSERT_TRUE(FS::createFolders("save/dir/inner").ok());
    // The folder is not empty, so replacing it would lose its contents.
    EXPECT_EQ(FS::writeText("save/dir", "x").error, FileError::IoError);
    EXPECT_TRUE(FS::folderExists("save/dir/inner"));
    // A file where a folder should go.
    EXPECT_FALSE(FS::writeText("save/pic.json/child.txt", "x").ok());
    // The path is taken by a file, and the last check makes sure that the file was not removed to
    // make room.
    EXPECT_FALSE(FS::createFolders("save/pic.json").ok());
    EXPECT_EQ(FS::readText("save/pic.json").value, "old");
}

TEST_F(FileSystemTest, AWriteReplacesTheWholeOldContent) {
    ASSERT_TRUE(FS::writeText("v.txt", "a much longer first version").ok());
    // Shorter than the first version, so writing over the old bytes without cutting the file would
    // leave a tail of the old text.
    ASSERT_TRUE(FS::writeText("v.txt", "v2").ok());
    EXPECT_EQ(FS::readText("v.txt").value, "v2");
}

TEST_F(FileSystemTest, ListingsAreSortedByNameAndGlobMatchesFileNames) {
    for (const char* n : {"b.png", "a.png", "C.png", "a2.png", "a.txt", "back\\slash.png"})
        ASSERT_TRUE(FS::writeText(std::string("pics/") + n, n).ok());
    ASSERT_TRUE(FS::createFolders("pics/zfolder").ok());
    ASSERT_TRUE(FS::createFolders("pics/afolder").ok());
    // Order is by byte value: the capital C comes before the small letters, and "a.txt" comes
    // before "a2.png" because a dot sorts below a digit. The two folders are left out.
    EXPECT_EQ(FS::listFiles("pics").value,
              (std::vector<std::string>{"pics/C.png", "pics/a.png", "pics/a.txt", "pics/a2.png", "pics/b.png",
                                        "pics/back\\slash.png"}));
    // The trailing slash of the request is not doubled in the results.
    EXPECT_EQ(FS::listFolders("pics/").value, (std::vector<std::string>{"pics/afolder", "pics/zfolder"}));
    // Results keep the form of the request: an absolute folder gives absolute paths, a relative
    // one relative paths.
    EXPECT_EQ(FS::listFiles(data_ + "/pics").value.front(), data_ + "/pics/C.png");

    struct Case {
        const char* pattern;
        std::vector<std::string> out;
    };
    // Matches are files only, so "pics/a*" does not return the folder "afolder". A pattern that
    // matches nothing gives an empty list.
    const Case cases[] = {
        {"pics/a*", {"pics/a.png", "pics/a.txt", "pics/a2.png"}},
        {"pics/*.txt", {"pics/a.txt"}},
        {"pics/*a*.png", {"pics/a.png", "pics/a2.png", "pics/back\\slash.png"}},
        {"pics/b.png", {"pics/b.png"}},
        {"pics/*",
         {"pics/C.png", "pics/a.png", "pics/a.txt", "pics/a2.png", "pics/b.png", "pics/back\\slash.png"}},
        {"pics/q*", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(FS::glob(c.pattern).value, c.out) << c.pattern;
    log::Capture capture;
    // A star may stand only in the last part of the path; one in a folder name is refused and
    // logged.
    EXPECT_EQ(FS::glob("p*/a.png").error, FileError::Refused);
    EXPECT_EQ(capture.count(LogLevel::Error), 1);
}

// The pattern has to cover the whole name, and the star is the only special character, so "?"
// matches just itself. "abcb" against "a*b" needs a retry: the star first stops at the earlier b,
// then has to stretch to the last one.
TEST(FileSystemPattern, StarMatchesAnyRun) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    for (const Case& c :
         {Case{"abc", "*", true}, Case{"", "*", true}, Case{"abc", "a*c", true}, Case{"ac", "a*c", true},
          Case{"abcb", "a*b", true}, Case{"abcd", "a*b", false}, Case{"a.b.c", "*.c", true},
          Case{"abc", "abc", true}, Case{"abc", "ab", false}, Case{"aXbXc", "a*b*c", true},
          Case{"abc", "**c", true}, Case{"ab?", "ab?", true}, Case{"abz", "ab?", false}}) {
        EXPECT_EQ(FS::matchesPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
    }
}

TEST_F(FileSystemTest, DeleteRenameAndFolders) {
    ASSERT_TRUE(FS::writeText("Storage/top.txt", "1").ok());
    ASSERT_TRUE(FS::writeText("Storage/sub/deep.txt", "2").ok());
    ASSERT_TRUE(FS::deleteFile("Storage/top.txt").ok());
    EXPECT_FALSE(FS::fileExists("Storage/top.txt"));
    // A folder passed to deleteFile is reported as not found and left in place, so a folder cannot
    // be removed by the wrong call.
    EXPECT_EQ(FS::deleteFile("Storage/sub").error, FileError::NotFound);  // a folder is no file

    ASSERT_TRUE(FS::writeText("r/a.txt", "A").ok());
    ASSERT_TRUE(FS::writeText("r/b.txt", "B").ok());
    ASSERT_TRUE(FS::rename("r/a.txt", "r/b.txt").ok());  // replaces the target
    EXPECT_EQ(FS::readText("r/b.txt").value, "A");
    EXPECT_FALSE(FS::fileExists("r/a.txt"));
    // Renaming works on folders as well, and the contents move along.
    ASSERT_TRUE(FS::rename("r", "r2").ok());
    EXPECT_TRUE(FS::fileExists("r2/b.txt"));

    ASSERT_TRUE(FS::deleteFolder("Storage").ok());
    EXPECT_FALSE(FS::folderExists("Storage"));
    EXPECT_EQ(FS::deleteFolder("Storage").error, FileError::NotFound);
    // The root is refused both as an empty path and as its absolute path, since deleting it would
    // take all saved data with it.
    EXPECT_EQ(FS::deleteFolder("").error, FileError::Refused);  // the root itself
    EXPECT_EQ(FS::deleteFolder(data_).error, FileError::Refused);
    EXPECT_TRUE(FS::folderExists(""));
    // An empty path names the root folder, which can be looked up but not written as a file.
    EXPECT_EQ(FS::writeText("", "x").error, FileError::Refused);
}

TEST_F(FileSystemTest, AsynchronousReadResolvesOnTheCallerAndReadsOnAWorker) {
    // Declared before the handles, so it is destroyed after them.
    WorkerPool pool(2);
    ASSERT_TRUE(FS::writeText("pics/p.bin", "abc").ok());
    // The path is resolved during this call and only the reading is left to the pool, which is why
    // the change of root that follows does not affect it.
    auto h = FS::readBytesAsync("pics/p.bin", FileRoot::Persistent, {}, &pool);
    // Changing the roots afterwards does not redirect a read already asked for.
    Paths::setPersistentDataPath(stream_);
    ASSERT_TRUE(h.wait(10.0));
    // The outcome says that the task ran to its end; whether the file could be read is told
    // separately by the result.
    ASSERT_EQ(h.outcome(), TaskOutcome::Completed);
    EXPECT_TRUE(h.result().ok());
    EXPECT_EQ(h.result().value, (std::vector<uint8_t>{'a', 'b', 'c'}));

    log::Capture capture;
    // A refused path still gives a handle that can be waited on, so callers handle it like any
    // other failed read.
    auto refused = FS::readBytesAsync("../x", FileRoot::Persistent, {}, &pool);
    ASSERT_TRUE(refused.wait(10.0));
    EXPECT_EQ(refused.result().error, FileError::Refused);
    auto missing = FS::readBytesAsync("none.bin", FileRoot::Persistent, {}, &pool);
    ASSERT_TRUE(missing.wait(10.0));
    EXPECT_EQ(missing.result().error, FileError::NotFound);
    // One line for the refused path and one for the missing file.
    EXPECT_EQ(capture.lines().size(), 2u);
}

// The one atomic writer serves paths outside the data folder too (gallery, captures), with the same
// typed errors and fault injection, and inside it keeps writeBytes' confinement.
TEST_F(FileSystemTest, TheAtomicWriterWorksAnywhereWithTypedErrors) {
    // Neither folder on the way exists yet, so the writer has to create both.
    const std::string outside = (base_ / "elsewhere/deep/pic.png").string();
    const std::vector<uint8_t> bytes{1, 2, 3};
    ASSERT_TRUE(FS::writeFileAtomic(outside, bytes.data(), bytes.size()).ok());
    EXPECT_EQ(std::filesystem::file_size(outside), 3u);

    FS::setWriteFaultForTests([](const std::string& t) { return t.find("pic.png") != std::string::npos; });
    log::Capture capture;
    // Five bytes against the first three, so the file size alone shows which version is on disk.
    const std::vector<uint8_t> other{9, 9, 9, 9, 9};
    EXPECT_EQ(FS::writeFileAtomic(outside, other.data(), other.size()).error, FileError::IoError);
    FS::setWriteFaultForTests({});
    EXPECT_EQ(std::filesystem::file_size(outside), 3u);  // the old file stays whole
    // Counts the folder's entries: a single one means that the failed write left no temporary
    // file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(base_ / "elsewhere/deep"), {}), 1);

    EXPECT_EQ(FS::writeFileAtomic("", bytes.data(), bytes.size()).error, FileError::Refused);
    // Inside the data folder a link leaving it is refused, as for writeBytes.
    std::filesystem::create_directory_symlink(base_ / "elsewhere", base_ / "data/link");
    // The link leads to a folder that this writer accepts when named directly. The refusal comes
    // from the path starting inside the data folder and leaving it through the link.
    EXPECT_EQ(FS::writeFileAtomic((base_ / "data/link/x.png").string(), bytes.data(), bytes.size()).error,
              FileError::Refused);
}
