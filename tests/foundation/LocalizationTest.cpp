// Texts by key: the English fallback until the table has loaded, then the selected language.
#include <filesystem>
#include <fstream>

#include "engine/assets/Catalog.hpp"
#include "foundation/LocalizationManager.hpp"
#include "support/EngineTest.hpp"

using namespace engine;
using OrvoPlugin::Modules::Localization::LocalizationManager;
namespace fs = std::filesystem;

namespace {
// Writes a two-language text table and its catalog into a temporary directory, opens that catalog,
// and checks which text a key yields before a load, after one and after a failed one. SetUp leaves
// the table unloaded, so a test can look up texts or overwrite the file before it calls LoadTables
// and steps frames for the load.
class Localization : public EngineTest {
  protected:
    fs::path dir;
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps test processes that run side by side out of each other's directory.
        dir = fs::temp_directory_path() / ("localization_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "localization");
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // the catalog is opened.
        std::ofstream(dir / "localization/MainTable.json") << R"({"languages": ["en", "fr"], "entries": {
            "version": {"en": "Version:", "fr": "Version :"},
            "ok": {"en": "OK", "fr": ""}}})";
        std::ofstream(dir / "catalog.json") << R"({"format":1,"locations":[
            {"id":"localization/MainTable.json","address":"MainTable","type":"text","labels":["Json"]}]})";
        ASSERT_TRUE(Catalog::get().open(dir.string()));
    }
    void TearDown() override {
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
};
}  // namespace

TEST_F(Localization, FallbackUntilTheTableHasLoaded) {
    LocalizationManager::LoadTables();
    EXPECT_TRUE(LocalizationManager::IsLoading());
    // The same call gives the caller's fallback while loading and the table's English text after.
    EXPECT_EQ(LocalizationManager::GetLocalizedText("version", "Version (fallback)"), "Version (fallback)");
    frames(2);
    ASSERT_TRUE(LocalizationManager::IsLoaded());
    EXPECT_EQ(LocalizationManager::GetLocalizedText("version", "Version (fallback)"), "Version:");
    ASSERT_TRUE(LocalizationManager::SetLanguage("fr"));
    struct Case {
        const char* key;
        const char* fallback;
        const char* expected;
    };
    // The French "ok" is empty, and the result is the caller's "Ok", not the table's English "OK".
    for (Case c : {Case{"version", "Version:", "Version :"}, Case{"ok", "Ok", "Ok"},  // empty text: fallback
                   Case{"missing-key", "Missing", "Missing"}})
        EXPECT_EQ(LocalizationManager::GetLocalizedText(c.key, c.fallback), c.expected) << c.key;
}

TEST_F(Localization, ABrokenTableKeepsTheFallbacks) {
    // Opening the stream truncates the valid table; the catalog entry that leads to it stays in
    // place.
    std::ofstream(dir / "localization/MainTable.json") << "not json";
    LocalizationManager::LoadTables();
    frames(2);
    EXPECT_FALSE(LocalizationManager::IsLoaded());
    EXPECT_EQ(LocalizationManager::GetLocalizedText("version", "Version:"), "Version:");
}
