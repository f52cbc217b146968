/*
 * Runs the asset catalogue against a small content folder that is written to disk for each test
 * and then opened. Listings and loads hand back handles, which the tests read only after running a
 * frame, because completion happens there and not inside the call. Resource loads and the asset
 * resolver return their pointer directly, with no frame in between. The catalogue is reached
 * through one global accessor, so opening a folder decides what every later lookup in that test
 * sees.
 */
#include <filesystem>
#include <fstream>

#include "engine/assets/Catalog.hpp"
#include "engine/core/World.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {
class CatalogTest : public EngineTest {
  protected:
    fs::path dir;
    void SetUp() override {
        EngineTest::SetUp();
        dir = fs::temp_directory_path() / ("catalog_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Json");
        // The folder name contains a dot on purpose: a lookup without extension must not take
        // ".2/list" or ".2" for a file extension.
        fs::create_directories(dir / "resources/Storage/v1.2");
        write("Json/Cats.json", "[1,2]");
        write("Json/Dogs.json", "[3]");
        write("resources/Storage/v1.2/list.txt", "packaged");
        // Two entries are broken in different ways: Json/Missing.json has no file behind it, and A
        // has a type for which no loader exists. Both are still accepted as locations, and fail
        // only when loaded.
        write("catalog.json", R"({"format":1,"locations":[
            {"id":"Json/Cats.json","address":"Cats","type":"text","labels":["Json"]},
            {"id":"Json/Dogs.json","address":"Dogs","type":"text","labels":["Json"]},
            {"id":"Json/Missing.json","address":"Missing","type":"text","labels":["Json"]},
            {"id":"Sprites/a.png","address":"A","type":"hologram","labels":["Sprites"]}]})");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // catalogue that did not open.
        ASSERT_TRUE(Catalog::get().open(dir.string()));
    }
    void TearDown() override {
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    // Does not create parent folders, and a failed open goes unreported, so the folder must exist
    // before the call.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};
}  // namespace

TEST_F(CatalogTest, ListingCompletesInTheCompletionPhaseNeverInsideTheCall) {
    auto h = Catalog::get().listLocations("Json", "text");
    EXPECT_FALSE(h.isDone());
    frames(1);
    ASSERT_TRUE(h.isDone());
    EXPECT_TRUE(h.succeeded());
    // Missing.json is listed although its file does not exist: listing goes by the catalogue alone
    // and keeps its order.
    EXPECT_EQ(h.ids(), (std::vector<std::string>{"Json/Cats.json", "Json/Dogs.json", "Json/Missing.json"}));

    // The label Sprites exists but its one entry has another type, which gives a successful empty
    // list. A label that no entry carries fails instead.
    auto none = Catalog::get().listLocations("Sprites", "text");
    auto unknown = Catalog::get().listLocations("Nope", "text");
    frames(1);
    EXPECT_TRUE(none.succeeded());
    EXPECT_TRUE(none.ids().empty());
    EXPECT_EQ(unknown.status(), AsyncStatus::Failed);
}

TEST_F(CatalogTest, LoadsAreSharedAndReleasedByCount) {
    auto a = Catalog::get().load<TextAsset>("Cats");
    // The same entry is requested once by address and once by id; both handles must end up with
    // the same asset object.
    auto b = Catalog::get().load<TextAsset>("Json/Cats.json");
    bool called = false;
    a.onCompleted([&] { called = true; });
    EXPECT_FALSE(called);
    frames(1);
    ASSERT_TRUE(a.succeeded());
    EXPECT_TRUE(called);
    EXPECT_EQ(a.result()->text, "[1,2]");
    EXPECT_EQ(a.result(), b.result());
    // Two loads hold two counts on one asset. The first release leaves it live, and the second
    // brings the live count from 1 to 0.
    a.release();
    EXPECT_EQ(Catalog::get().liveAssetCount(), 1u);
    b.release();
    EXPECT_EQ(Catalog::get().liveAssetCount(), 0u);
}

TEST_F(CatalogTest, FailuresFailTheHandleWithAMessage) {
    struct Case {
        const char* key;
        const char* message;
    };
    // One case for each stage that can fail: finding the location, reading the file, and choosing
    // a loader for its type.
    for (Case c :
         {Case{"Nothing", "No catalogue location"}, Case{"Missing", "cannot read"}, Case{"A", "No loader"}}) {
        auto h = Catalog::get().load<TextAsset>(c.key);
        frames(1);
        EXPECT_EQ(h.status(), AsyncStatus::Failed) << c.key;
        EXPECT_NE(h.error().find(c.message), std::string::npos) << c.key << ": " << h.error();
        EXPECT_EQ(h.result(), nullptr);
    }
}

TEST_F(CatalogTest, BatchResultsFollowRequestOrder) {
    // The request reverses the catalogue order, so results returned in catalogue order would fail
    // here.
    auto h = Catalog::get().loadMany<TextAsset>({"Dogs", "Cats"});
    frames(1);
    ASSERT_TRUE(h.succeeded());
    auto r = h.results();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]->text, "[3]");
    EXPECT_EQ(r[1]->text, "[1,2]");
}

TEST_F(CatalogTest, ResourcesByPathWithoutExtension) {
    auto t = Catalog::get().loadResource<TextAsset>("Storage/v1.2/list");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text, "packaged");
    // Storage/v1.2 is a folder. Matching "v1" plus an extension of ".2" would wrongly find it, so
    // the result must be null.
    EXPECT_FALSE(Catalog::get().loadResource<TextAsset>("Storage/v1"));
    // One step up from resources lies catalog.json, which exists, so a null result shows that the
    // path was refused.
    EXPECT_FALSE(Catalog::get().loadResource<TextAsset>("../catalog"));
}

#include "engine/core/RefCodec.hpp"
#include "engine/scene/TemplateLibrary.hpp"

TEST_F(CatalogTest, AssetReferencesResolveThroughTheCatalogueAndResources) {
    write("Json/Level.json", R"({"format":1,"objects":[{"name":"Level"}]})");
    write("catalog.json", R"({"format":1,"locations":[
        {"id":"Json/Cats.json","address":"Cats","type":"text","labels":["Json"]},
        {"id":"Json/Level.json","address":"Level","type":"template","labels":["GameAssets"]}]})");
    // Opening the same folder again makes the rewritten catalogue take effect; the Level entry is
    // not known before this.
    ASSERT_TRUE(Catalog::get().open(dir.string()));
    AssetResolver* r = AssetResolver::current();
    ASSERT_NE(r, nullptr);
    // static_pointer_cast checks nothing at run time, so the type passed to load() must be the one
    // cast to.
    auto text = std::static_pointer_cast<TextAsset>(r->load("Cats", typeid(TextAsset)));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "[1,2]");
    auto tpl = std::static_pointer_cast<TemplateData>(r->load("Level", typeid(TemplateData)));
    ASSERT_TRUE(tpl);
    EXPECT_EQ(tpl->root.value("name", ""), "Level");
    // This path is neither an id nor an address in the catalogue, so it can only be found under
    // resources.
    auto res = std::static_pointer_cast<TextAsset>(r->load("Storage/v1.2/list", typeid(TextAsset)));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->text, "packaged");
    EXPECT_FALSE(r->load("Nowhere", typeid(TextAsset)));
}
