// A damaged catalogue: wrongly typed fields and ids that leave the content folder skip their entry
// with a log line naming the file, the JSON path, what was expected and what was found.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/Catalog.hpp"
#include "engine/core/Log.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder whose name carries the process id, so test processes running
// side by side do not share files. The tests write their own catalogues into it and open them.
class BadCatalogTest : public EngineTest {
  protected:
    fs::path dir;
    void SetUp() override {
        EngineTest::SetUp();
        dir = fs::temp_directory_path() / ("bad_catalog_test_" + std::to_string(::getpid()));
        // Clears whatever an interrupted run with the same process id left behind; a stale
        // catalog.json or resource file could otherwise change a result.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
};

TEST_F(BadCatalogTest, AWronglyTypedEntryIsSkippedWithTheFieldNamed) {
    struct Case {
        const char* entry;
        const char* logged;
    };
    // The damaged entry is always written between two good ones, so its index in the logged JSON
    // path is 1. The last two ids are well typed but point outside the content folder, so there
    // the log is matched on the id itself.
    const Case cases[] = {
        {R"({"id": "b.png", "address": 5, "type": "sprite"})",
         "/locations/1/address: expected a string, found an integer"},
        {R"({"id": "b.png", "address": "B", "type": {"k": 1}})",
         "/locations/1/type: expected a string, found an object"},
        {R"({"id": "b.png", "labels": "Sprites"})", "/locations/1/labels: expected an array, found a string"},
        {R"({"id": 12})", "/locations/1"},
        {R"({"id": "../x.png", "address": "X"})", "../x.png"},
        {R"({"id": "/etc/passwd", "address": "X"})", "/etc/passwd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // The stream is a temporary that closes at the end of the statement, so the whole
        // catalogue is on disk before open() reads it. Each pass truncates the previous case's
        // file.
        std::ofstream(dir / "catalog.json")
            << R"({"locations": [{"id": "a.png", "address": "A", "type": "sprite"}, )" << c.entry
            << R"(, {"id": "c.png", "address": "C", "type": "sprite"}]})";
        // A new capture per case keeps a message logged for an earlier entry from satisfying this
        // one.
        log::Capture logs;
        ASSERT_TRUE(Catalog::get().open(dir.string()));
        EXPECT_TRUE(logs.contains(LogLevel::Error, "catalog.json")) << c.logged;
        EXPECT_TRUE(logs.contains(LogLevel::Error, c.logged));
        // The good entries around it are kept; the damaged one is not listed half-read.
        EXPECT_NE(Catalog::get().find("A"), nullptr);
        EXPECT_NE(Catalog::get().find("C"), nullptr);
        // Three entries are written and one is dropped, leaving two.
        EXPECT_EQ(Catalog::get().locations().size(), 2u);
    }
}

TEST_F(BadCatalogTest, ResourcePathsNeverLeaveTheResourcesFolder) {
    fs::create_directories(dir / "outside");
    std::ofstream(dir / "outside/secret.png") << "x";
    fs::create_directories(dir / "pack/resources/Sprites");
    std::ofstream(dir / "pack/resources/Sprites/in.png") << "x";
    std::ofstream(dir / "pack/catalog.json") << R"({"locations": []})";
    // The content folder is pack, which makes outside a sibling of it that really exists on disk.
    ASSERT_TRUE(Catalog::get().open((dir / "pack").string()));
    EXPECT_EQ(Catalog::get().resourceFile("Sprites/in"), (dir / "pack/resources/Sprites/in.png").string());
    log::Capture logs;
    EXPECT_EQ(Catalog::get().resourceFile((dir / "outside/secret").string()), "");
    EXPECT_TRUE(logs.contains(LogLevel::Error, "leaves the content folder"));
    // Two steps up from pack/resources reach dir, so this path names the existing secret.png. The
    // empty result therefore comes from the refusal, not from a missing file.
    EXPECT_EQ(Catalog::get().resourceFile("../../outside/secret"), "");
    EXPECT_TRUE(Catalog::get().resourcePathsIn((dir / "outside").string()).empty());
    // Listed paths are relative to the resources folder and carry no extension, the same form
    // resourceFile() takes above.
    EXPECT_EQ(Catalog::get().resourcePathsIn("Sprites"), (std::vector<std::string>{"Sprites/in"}));
}

}  // namespace
