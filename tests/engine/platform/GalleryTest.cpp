// The gallery: where its folder is, album and name confinement, names that never overwrite, a failed
// write leaving no partial file, and the permission states with their asynchronous answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/core/MainThread.hpp"
#include "engine/platform/Gallery.hpp"
#include "support/EngineTest.hpp"
#include "support/TempFolders.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Each test saves into a Gallery folder below its own data folder. g refers to the object
// Gallery::get() hands out, not to one built per test, so a test has to set the permission, answer
// or write failure it depends on.
class GalleryTest : public EngineTest {
  protected:
    TempFolders folders{"gallery"};
    Gallery& g = Gallery::get();
    Picture pic{4, 4, PixelFormat::RGBA8, Color32{1, 2, 3, 255}};
    void SetUp() override {
        EngineTest::SetUp();
        // The root is set after the base class's set-up, so this call has the last word on where
        // the test's pictures go.
        g.setRoot((folders.data / "Gallery").string());
    }
};

TEST_F(GalleryTest, DesktopRootFollowsTheUserDirsRules) {
    const fs::path home = folders.root / "home";
    fs::create_directories(home / ".config");
    fs::create_directories(folders.root / "cfg");
    // The two configuration files differ on purpose: Bilder appears only in the one under cfg, and
    // the one under .config names just a desktop folder. The result therefore shows which file was
    // read.
    std::ofstream(folders.root / "cfg/user-dirs.dirs") << "# comment\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    std::ofstream(home / ".config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n";
    struct Case {
        std::map<std::string, std::string> env;
        std::string expected;
    };
    const std::string h = home.string();
    // The first case reads cfg/user-dirs.dirs, skips its comment line and expands $HOME, giving h
    // + "/Bilder". The second has no XDG_CONFIG_HOME and falls back to .config below HOME. The
    // third points to a folder that does not exist. The last two end at the default, h +
    // "/Pictures".
    const Case cases[] = {
        {{{"HOME", h}, {"XDG_CONFIG_HOME", (folders.root / "cfg").string()}}, h + "/Bilder"},
        {{{"HOME", h}}, h + "/Pictures"},  // the file names no pictures folder
        {{{"HOME", h}, {"XDG_CONFIG_HOME", (folders.root / "none").string()}}, h + "/Pictures"},
    };
    for (const Case& c : cases) {
        // Lookups go to the case's map instead of the process environment, and a missing name
        // gives nullopt, so an unset variable stays distinct from one set to nothing.
        auto env = [&](const char* n) -> std::optional<std::string> {
            auto it = c.env.find(n);
            return it == c.env.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        EXPECT_EQ(Gallery::desktopPicturesFolder(env), c.expected);
    }
}

TEST_F(GalleryTest, SavesNeverOverwriteAndAlbumsAreConfined) {
    std::vector<std::pair<bool, std::string>> done;
    auto record = [&](bool ok, const std::string& p) { done.push_back({ok, p}); };
    // The return value is the permission state, while the outcome of the write arrives later
    // through the callback.
    EXPECT_EQ(g.savePicture(pic, "Coloring_Pages", "Screenshot957.png", record), GalleryPermission::Granted);
    // The same album and name again: the first file must stay, so the second becomes
    // Screenshot957-2.png, with the number placed before the extension.
    g.savePicture(pic, "Coloring_Pages", "Screenshot957.png", record);
    // An album given as a path is cut down to its last part, Product, and a name without an
    // extension gains .png.
    g.savePicture(pic, "/data/app/Product", "Screenshot 15 January 2026", record);
    EXPECT_TRUE(done.empty()) << "completions come later";
    // Completions are posted to the main thread's queue, so nothing reaches done until it is
    // drained here.
    MainThread::drainPosted();
    ASSERT_EQ(done.size(), 3u);
    const fs::path root = folders.data / "Gallery";
    EXPECT_EQ(done[0].second, (root / "Coloring_Pages/Screenshot957.png").string());
    EXPECT_EQ(done[1].second, (root / "Coloring_Pages/Screenshot957-2.png").string());
    EXPECT_EQ(done[2].second, (root / "Product/Screenshot 15 January 2026.png").string());
    for (auto& d : done) EXPECT_TRUE(d.first && fs::exists(d.second)) << d.second;

    done.clear();
    // These albums are refused rather than repaired: two that climb with "..", and one holding a
    // control character.
    for (const char* album : {"..", "a/../..", "bad\x01"}) g.savePicture(pic, album, "x.png", record);
    // The explicit length of 5 keeps the zero byte inside the name. Built from the literal alone,
    // the string would end at "nul" and be an ordinary name.
    for (const std::string& name :
         {std::string("../x.png"), std::string("a\\b.png"), std::string("nul\0x", 5), std::string()})
        g.savePicture(pic, "Coloring_Pages", name, record);
    MainThread::drainPosted();
    for (auto& d : done) EXPECT_FALSE(d.first);
    // These are the places an escape would reach: album ".." resolves to data/x.png, and name
    // "../x.png" inside Coloring_Pages resolves to Gallery/x.png.
    EXPECT_FALSE(fs::exists(folders.data / "x.png"));
    EXPECT_FALSE(fs::exists(folders.data / "Gallery/x.png"));
}

TEST_F(GalleryTest, AFailedWriteLeavesNoFileAndReportsFailure) {
    g.failWrite = [](const std::string&) { return true; };
    // Starts as true, so the false expected below also proves that the callback ran.
    bool result = true;
    g.savePicture(pic, "Coloring_Pages", "full.png", [&](bool ok, const std::string&) { result = ok; });
    MainThread::drainPosted();
    EXPECT_FALSE(result);
    // The album folder is made even though the write fails. It has to exist before the next check,
    // because fs::is_empty throws on a missing path.
    ASSERT_TRUE(fs::is_directory(folders.data / "Gallery/Coloring_Pages"));
    EXPECT_TRUE(fs::is_empty(folders.data / "Gallery/Coloring_Pages")) << "no partial or temporary file";
}

TEST_F(GalleryTest, AlbumLinksAndPlantedTemporaryNamesNeverLeadOutside) {
    const fs::path outside = folders.root / "elsewhere";
    fs::create_directories(outside);
    fs::create_directories(folders.data / "Gallery");
    // An album name that looks harmless but is a symbolic link out of the gallery. Checking the
    // name alone would not catch it, so the save has to look at what is on disk.
    fs::create_symlink(outside, folders.data / "Gallery/Linked");
    // A link planted at the name the temporary file once had, pointing at a file outside.
    std::ofstream(outside / "victim") << "keep";
    fs::create_directories(folders.data / "Gallery/Coloring_Pages");
    fs::create_symlink(outside / "victim", folders.data / "Gallery/Coloring_Pages" /
                                               (".gallery-" + std::to_string(::getpid()) + ".tmp"));
    std::vector<std::pair<bool, std::string>> done;
    auto record = [&](bool ok, const std::string& p) { done.push_back({ok, p}); };
    g.savePicture(pic, "Linked", "x.png", record);
    g.savePicture(pic, "Coloring_Pages", "y.png", record);
    MainThread::drainPosted();
    ASSERT_EQ(done.size(), 2u);
    EXPECT_FALSE(done[0].first);
    // The planted link must not make the save fail either: y.png is written, and the victim behind
    // the link keeps its text.
    EXPECT_TRUE(done[1].first);
    EXPECT_FALSE(fs::exists(outside / "x.png"));
    std::ifstream in(outside / "victim");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    size_t files = 0;
    // Counting files catches a stray one under whatever name, which the check for x.png alone
    // would miss. The single file expected is victim.
    for (auto& e : fs::directory_iterator(outside)) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u) << "nothing written outside the gallery folder";
}

TEST_F(GalleryTest, PermissionStatesAndAnswers) {
    g.setPermission(GalleryPermission::Denied);
    bool result = true;
    // With permission denied the caller learns it twice: at once from the return value, and later
    // from the callback with ok false.
    EXPECT_EQ(g.savePicture(pic, "A", "n.png", [&](bool ok, const std::string&) { result = ok; }),
              GalleryPermission::Denied);
    MainThread::drainPosted();
    EXPECT_FALSE(result);
    EXPECT_FALSE(fs::exists(folders.data / "Gallery/A/n.png"));

    g.setPermission(GalleryPermission::AskFirst);
    // The scripted answer serves one request. The first request below gets Denied, which also
    // becomes the current state, and the second falls back to the default, Granted.
    g.setNextAnswer(GalleryPermission::Denied);
    std::optional<GalleryPermission> answer;
    g.requestPermission([&](GalleryPermission p) { answer = p; });
    EXPECT_FALSE(answer) << "never inside the call";
    MainThread::drainPosted();
    EXPECT_EQ(answer, GalleryPermission::Denied);
    EXPECT_EQ(g.permission(), GalleryPermission::Denied);
    // Asking again from the Denied state is allowed and can still end in Granted.
    g.requestPermission([&](GalleryPermission p) { answer = p; });
    MainThread::drainPosted();
    EXPECT_EQ(answer, GalleryPermission::Granted) << "the default answer";
    ASSERT_GE(g.calls().size(), 3u);
    // The refused save is recorded too, so the order is save, request, request.
    EXPECT_EQ(g.calls()[0].op, "save");
    EXPECT_EQ(g.calls()[1].op, "request");
}

}  // namespace
