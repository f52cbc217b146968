// The game index rule end to end with the real activity loader: a direct activity, then a tapped
// item, each loaded by the name the rule picks and each leading back where it came from.
#include <fstream>

#include "NavigationFixture.hpp"
#include "engine/assets/Catalog.hpp"
#include "foundation/GameLoader.hpp"
#include "navigation/SelectionSceneHandler.hpp"
#include "navigation/SubSelectionSceneHandler.hpp"

using namespace engine;
using MainApp::Scripts::SelectionSceneHandler;
using OrvoBase::MainApp::SubSelectionSceneHandler;

namespace {
// Writes three scenes that hold the handlers under test and a catalog that maps two activity names
// to templates. The scenes are written after the base SetUp has called writeScenes, so that call
// cannot replace them.
class GameIndex : public NavigationTest {
  protected:
    void SetUp() override {
        NavigationTest::SetUp();
        std::ofstream(dir / "Scenes/S2.json")
            << R"({"format": 1, "objects": [{"name": "Sel", "components": [{"type": "SelectionSceneHandler"}]}]})";
        std::ofstream(dir / "Scenes/S3.json")
            << R"({"format": 1, "objects": [{"name": "Root"}, {"name": "Sub", "components": [{"type": "SubSelectionSceneHandler", "fields": {"parentTransform": "Root", "_backBtnImage": "Root"}}]}]})";
        std::ofstream(dir / "Scenes/S4.json")
            << R"({"format": 1, "objects": [{"name": "GameLoader", "components": [{"type": "GameLoader"}]}]})";
        std::filesystem::create_directories(dir / "templates");
        std::ofstream(dir / "templates/Act_Direct.json")
            << R"({"format": 1, "objects": [{"name": "Act_Direct"}]})";
        std::ofstream(dir / "templates/Act_Item.json")
            << R"({"format": 1, "objects": [{"name": "Act_Item"}]})";
        std::ofstream(dir / "catalog.json") << R"({"format":1,"locations":[
            {"id":"templates/Act_Direct.json","address":"Act_Direct","type":"template","labels":["GameAssets"]},
            {"id":"templates/Act_Item.json","address":"Act_Item","type":"template","labels":["GameAssets"]}]})";
        // The catalog has to be on disk by now, and it is: each temporary stream closes at the end
        // of its statement. A failure here leaves SetUp early, and the test body is then not run.
        ASSERT_TRUE(Catalog::get().open(dir.string()));
        bringUpAll();
    }
    // Waits at most 400 frames for the scene, so a lost switch ends in a failed check and not in a
    // hang. Three more frames let the new objects start. The search runs even when the scene has
    // not come, so callers check the result for null.
    template <class T>
    T* arrive(int scene) {
        for (int i = 0; i < 400 && activeIndex() != scene; ++i) frames(1);
        frames(3);
        return world().findFirst<T>();
    }
    // A loader that is still busy after 60 frames is returned all the same, so the caller has to
    // check what it has loaded.
    GameLoader* game() {
        auto* loader = arrive<GameLoader>(4);
        for (int i = 0; i < 60 && loader && !loader->LoadFinished(); ++i) frames(1);
        return loader;
    }
};
}  // namespace

TEST_F(GameIndex, ADirectActivityThenATappedItemLoadAndLeadBackByTheRule) {
    pm->SwitchScene(2);
    auto* sel = arrive<SelectionSceneHandler>(2);
    ASSERT_NE(sel, nullptr);
    sel->SetGameSceneData({{}, "Act_Direct", false, false});
    EXPECT_EQ(activeIndex(), 2) << "a direct 2D button opens no scene itself";
    // SetGameSceneData has only stored the choice. This call does the actual switch, and the
    // loader then finds the activity's name in the stored data.
    pm->SwitchSceneAndWait(4, true);  // the button's second action in scene data
    GameLoader* loader = game();
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(loader->PlacedActivity(), nullptr);
    EXPECT_EQ(loader->GameAssetName(), "Act_Direct");
    loader->OnBackButtonPressed(true);
    ASSERT_NE(arrive<SelectionSceneHandler>(2), nullptr);
    seconds(2);
    EXPECT_EQ(loading->State(), LoadingSceneHandler::OverlayState::Hidden) << "the selection reveals itself";

    SelectionSceneHandler::currentSelectedCategory = "Puzzles";
    pm->SwitchScene(3);
    auto* sub = arrive<SubSelectionSceneHandler>(3);
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(sub->HandleSubCategoryButtonClicked("Act_Item"));
    EXPECT_EQ(SubSelectionScenePreference::GameIndex, 0);
    loader = game();
    ASSERT_NE(loader, nullptr);
    // Act_Direct is still stored from the first half, as the checks at the end confirm, so the
    // tapped item must take precedence over it. The way back follows the same choice and leads to
    // scene 3, not 2.
    EXPECT_EQ(loader->GameAssetName(), "Act_Item");
    loader->OnBackButtonPressed(true);
    ASSERT_NE(arrive<SubSelectionSceneHandler>(3), nullptr);
    // Values stay until the next write.
    EXPECT_EQ(SelectionScenePreference::CategoryData.categoryName, "Act_Direct");
    EXPECT_EQ(SubSelectionScenePreference::GameData.gamePrefabName, "Act_Item");
    EXPECT_EQ(SubSelectionScenePreference::GameIndex, 0);
}
