/*
 * Tests asset loading by name against a small catalog written to a temporary folder. Two loaders
 * are covered: AssetCatalogHelper, which is called through static functions, and
 * CatalogAssetHandler, which is an object with its own label table and log function. Both first
 * list the catalog over several frames, and a load then looks its name up in that list. They
 * differ on early calls: the helper refuses a load made before the listing ends, while the handler
 * holds it until then. The later tests follow handles and live assets through a scene unload.
 */
#include <filesystem>
#include <fstream>

#include "engine/assets/Catalog.hpp"
#include "engine/scene/TemplateLibrary.hpp"
#include "foundation/AssetCatalogHelper.hpp"
#include "foundation/CatalogAssetHandler.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// Writes a catalog of four text entries under one label and opens it. Level_10 comes before
// Level_1 so that a loose match on Level_1 would hit the wrong file first. Gone has an entry but
// no file behind it, which gives the failed-load test a name that is found but cannot be read.
class CatalogLoaders : public EngineTest {
  protected:
    fs::path dir;
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps test processes running side by side out of each other's folders.
        // Leftovers from an earlier run with the same id are removed before the files are written.
        dir = fs::temp_directory_path() / ("catalog_helper_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Json");
        // Each stream is a temporary that closes at the end of its statement, so the content is on
        // disk before the catalog is opened.
        std::ofstream(dir / "Json/Level_1.json") << "one";
        std::ofstream(dir / "Json/Level_10.json") << "ten";
        std::ofstream(dir / "Json/Birds.json") << "birds";
        std::ofstream(dir / "catalog.json") << R"({"format":1,"locations":[
            {"id":"Json/Level_10.json","address":"L10","type":"text","labels":["Json"]},
            {"id":"Json/Level_1.json","address":"L1","type":"text","labels":["Json"]},
            {"id":"Json/Birds.json","address":"Birds","type":"text","labels":["Json"]},
            {"id":"Json/Gone.json","address":"Gone","type":"text","labels":["Json"]}]})";
        ASSERT_TRUE(Catalog::get().open(dir.string()));
    }
    void TearDown() override {
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
};
}  // namespace

// Level_1 is also part of Level_10, which comes first in the list, yet the exact file name has to
// win. Level matches no file name exactly and takes the first id that contains it. A name that
// nothing contains gives a null pointer.
TEST(LocationNames, ExactFileNameWinsOverFirstContains) {
    std::vector<std::string> ids = {"Json/Level_10.json", "Json/Level_1.json", "Json/Birds.json"};
    struct Case {
        const char* name;
        const char* expected;
    };
    for (Case c : {Case{"Level_1", "Json/Level_1.json"}, Case{"Level", "Json/Level_10.json"},
                   Case{"Bir", "Json/Birds.json"}, Case{"Fish", nullptr}}) {
        const std::string* got = FindLocationByName(ids, c.name);
        if (!c.expected)
            EXPECT_EQ(got, nullptr) << c.name;
        else {
            ASSERT_NE(got, nullptr) << c.name;
            EXPECT_EQ(*got, c.expected) << c.name;
        }
    }
}

// No frame runs between Init and the load, so the listing cannot have ended. The ten frames
// afterwards show that the refused load was not queued for later.
TEST_F(CatalogLoaders, LoadBeforeListingEndsFailsWithoutCallback) {
    log::Capture cap;
    AssetCatalogHelper::Init(DefaultLabelTable());
    bool called = false;
    auto w = AssetCatalogHelper::LoadAsset<TextAsset>("Birds", [&](TextAsset*) { called = true; });
    EXPECT_EQ(w, nullptr);
    EXPECT_TRUE(cap.contains(LogLevel::Error, "not initialised"));
    frames(10);
    EXPECT_FALSE(called);
}

TEST_F(CatalogLoaders, LoadAfterListingCallsBackAndReleasesAtSceneUnload) {
    AssetCatalogHelper::Init(DefaultLabelTable());
    frames(8);
    ASSERT_FALSE(AssetCatalogHelper::WaitForInit()->keepWaiting());
    std::string text;
    auto w = AssetCatalogHelper::LoadAsset<TextAsset>("Level_1",
                                                      [&](TextAsset* t) { text = t ? t->text : "null"; });
    ASSERT_NE(w, nullptr);
    // The load is still pending when the call returns, and the callback arrives with the next
    // frame. The callback writes to a local by reference, so that local has to outlive the wait.
    EXPECT_TRUE(w->keepWaiting());
    frames(1);
    EXPECT_EQ(text, "one");
    EXPECT_FALSE(w->keepWaiting());
    EXPECT_EQ(AssetCatalogHelper::TrackedHandleCount(), 1u);
    // The scene unloaded here is a fresh one that the load had nothing to do with. Its unload
    // still releases the tracked handle, and with it the asset.
    Scene* s = world().createScene("Other", "", 1);
    world().unloadScene(s);
    EXPECT_EQ(AssetCatalogHelper::TrackedHandleCount(), 0u);
    EXPECT_EQ(Catalog::get().liveAssetCount(), 0u);
}

TEST_F(CatalogLoaders, MissingNameAndTypeAreLogged) {
    AssetCatalogHelper::Init(DefaultLabelTable());
    frames(8);
    log::Capture cap;
    EXPECT_EQ(AssetCatalogHelper::LoadAsset<TextAsset>("Fish", [](TextAsset*) {}), nullptr);
    EXPECT_TRUE(cap.contains("No asset found matching: Fish"));
    // The type is local to the test and so cannot be in the label table. Birds does exist, so the
    // failure comes from the type alone.
    struct Unlisted {};
    EXPECT_EQ(AssetCatalogHelper::LoadAsset<Unlisted>("Birds", [](Unlisted*) {}), nullptr);
    EXPECT_TRUE(cap.contains("No asset found of type"));
}

TEST_F(CatalogLoaders, SecondInitStopsOnlyItsOwnWait) {
    AssetCatalogHelper::Init(DefaultLabelTable());
    auto first = AssetCatalogHelper::WaitForInit();
    frames(2);
    AssetCatalogHelper::Init(DefaultLabelTable());
    auto second = AssetCatalogHelper::WaitForInit();
    // Frames are run one at a time so that the loop stops as soon as the first listing ends. The
    // second began two frames later and must still be running then. The limit of 20 keeps a wait
    // that does not end from hanging the test.
    for (int i = 0; i < 20 && first->keepWaiting(); ++i) frames(1);
    EXPECT_FALSE(first->keepWaiting());
    // The first listing ending does not release the second Init's wait.
    EXPECT_TRUE(second->keepWaiting());
    frames(6);
    EXPECT_FALSE(second->keepWaiting());
}

TEST_F(CatalogLoaders, FacadeLoaderWaitsForTheListingAndListsEveryLabel) {
    std::vector<std::string> logs;
    // Nothing in the catalog carries the Audios label, so the listing has to get past an empty
    // label to reach Json.
    LabelTable table = {{"Audios", "audio"}, {"Json", "text"}};
    // The log function holds a reference to logs, which is declared first and therefore outlives
    // the handler.
    CatalogAssetHandler handler(table, [&](const std::string& m) { logs.push_back(m); });
    auto early = handler.Load<TextAsset>("Birds");
    frames(6);
    ASSERT_TRUE(early.isDone());
    ASSERT_NE(early.Result(), nullptr);
    EXPECT_EQ(early.Result()->text, "birds");
    auto many = handler.Load<TextAsset>(std::vector<std::string>{"Level", "Birds"});
    frames(1);
    // A list of names collects every match: Level finds both level files and Birds adds one, which
    // makes three. A single-name load takes one asset.
    EXPECT_EQ(many.Results().size(), 3u);
    auto none = handler.Load<TextAsset>("Fish");
    EXPECT_FALSE(none.IsValid());
    EXPECT_NE(std::find(logs.begin(), logs.end(), "No asset found: Fish"), logs.end());
}

// Both loaders' errors name the asset type, and the facade's loader logs its loads through the facade.
TEST_F(CatalogLoaders, ErrorsNameTheAssetTypeAndLoadsGoThroughTheFacadeLog) {
    AssetCatalogHelper::Init(DefaultLabelTable());
    frames(8);
    log::Capture cap;
    struct Unlisted {};
    EXPECT_EQ(AssetCatalogHelper::LoadAsset<Unlisted>("Birds", [](Unlisted*) {}), nullptr);
    EXPECT_TRUE(cap.contains(LogLevel::Error, "No asset found of type: Unlisted"));
    std::vector<std::string> logs;
    CatalogAssetHandler handler({{"Json", "text"}}, [&](const std::string& m) { logs.push_back(m); });
    frames(6);
    EXPECT_FALSE(handler.Load<TemplateData>("Birds").IsValid());
    auto birds = handler.Load<TextAsset>("Birds");
    frames(2);
    // The failed load logs first and the successful one second, and the exact count of two shows
    // that nothing else was logged. Searching with rfind from position 0 tests for a prefix, so
    // the rest of the message is left open.
    EXPECT_EQ(logs.front(), "No label found: TemplateData");
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs.back().rfind("Loading asset: ", 0), 0u) << logs.back();
    // The load message went to the function passed in and did not also reach the engine's log.
    EXPECT_FALSE(cap.contains("Loading asset: "));
}

// A load that fails still calls back (with nothing) and ends its wait; a load kept across scene loads is
// not released at the next unload.
TEST_F(CatalogLoaders, AFailedLoadCallsBackEmptyAndAKeptLoadOutlivesTheUnload) {
    AssetCatalogHelper::Init(DefaultLabelTable());
    frames(8);
    struct Case {
        const char* name;
        bool keep;
        bool arrives;
        size_t tracked;    // handles released at the next unload
        size_t liveAfter;  // assets still loaded after it
    };
    // Gone comes first because the kept Birds asset stays loaded after its turn, which would spoil
    // the zero expected for Gone. The failed load still has a tracked handle until the unload. The
    // kept one is not tracked at all, and that is why it survives.
    for (Case c : {Case{"Gone", false, false, 1, 0}, Case{"Birds", true, true, 0, 1}}) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        TextAsset* got = nullptr;
        auto w = AssetCatalogHelper::LoadAsset<TextAsset>(
            c.name,
            [&](TextAsset* t) {
                ++calls;
                got = t;
            },
            c.keep);
        ASSERT_NE(w, nullptr);
        for (int i = 0; i < 10 && w->keepWaiting(); ++i) frames(1);
        EXPECT_FALSE(w->keepWaiting());
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got != nullptr, c.arrives);
        EXPECT_EQ(AssetCatalogHelper::TrackedHandleCount(), c.tracked);
        world().unloadScene(world().createScene("Other", "", 1));
        EXPECT_EQ(AssetCatalogHelper::TrackedHandleCount(), 0u);
        EXPECT_EQ(Catalog::get().liveAssetCount(), c.liveAfter);
    }
}
