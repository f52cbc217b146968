#include "foundation/HandOver.hpp"

#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"

void hand_over::Reset() {
    SubSelectionScenePreference::GameData = {};
    SubSelectionScenePreference::GameIndex = 0;
    SelectionScenePreference::CategoryData = {};
    NonTemplateSubSelectionHandlerStatics::SelectedPageIndex.reset();
    NornalCPSubselectionHandlerStatics::selectedCategory.clear();
    NornalCPSubselectionHandlerStatics::selectedCategoryLevel = 0;
}

ENGINE_RECORD(GameData, "GameData") {
    t.field("gameName", &GameData::gameName);
    t.field("gameThumbnailName", &GameData::gameThumbnailName);
    t.field("gameAssetName", &GameData::gameAssetName);
    t.field("bgMusicName", &GameData::bgMusicName);
}

ENGINE_RECORD(CategoryData, "CategoryData") {
    t.field("categoryName", &CategoryData::categoryName);
    t.field("categoryThumbnailName", &CategoryData::categoryThumbnailName);
    t.field("categoryJsonName", &CategoryData::categoryJsonName);
}

[[maybe_unused]] static const bool kHandOverReset =
    (engine::registerStaticReset([] { hand_over::Reset(); }), true);
