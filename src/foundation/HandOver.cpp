/*
 * Names the activity kinds and puts the static hand-over state back to its launch values. The
 * reset assigns the statics one by one and leaves the private selection fields to a friend
 * function. It is also registered with the engine as a static reset, and the two list records get
 * their fields registered by name. A static added to the header needs a matching line in the
 * reset, with the same value as its initialiser.
 */
#include "foundation/HandOver.hpp"

#include "engine/core/TypeRegistry.hpp"
#include "engine/core/World.hpp"

namespace {
// Indexed by the enum's value, so the order must follow CurrentCategory: HexagonColorByNo is 20
// and reads entry 20. The strings also name save folders, so changing one points that kind at a
// different folder.
constexpr const char* kCategoryNames[] = {"Glow",
                                          "Mandala",
                                          "BlankColoring",
                                          "WiggleColoring",
                                          "BlankWiggle",
                                          "BlankGlow",
                                          "Explore",
                                          "ColoringPages",
                                          "Stickers",
                                          "ColorByNumberPixel",
                                          "PuzzleAndColor",
                                          "ConnectTheDotsAndColor",
                                          "ColoringPagesNormal",
                                          "ColorAndFeed",
                                          "ColorAndDrive",
                                          "Coloring3D",
                                          "ColorAndDash",
                                          "MonsterTruck",
                                          "SurpriseEgg",
                                          "FlowerPattern",
                                          "HexagonColorByNo",
                                          "ButtonArt",
                                          "StickerByNumber",
                                          "HairDraw"};
}  // namespace

const char* CurrentCategoryName(CurrentCategory c) {
    const int i = static_cast<int>(c);
    // Both ends are checked because any int can be cast to the enum: 23 gives "HairDraw", while 24
    // and -1 give the empty string. The result is a string literal, so the caller never frees it.
    return i >= 0 && i < static_cast<int>(std::size(kCategoryNames)) ? kCategoryNames[i] : "";
}

// The three optionals end up without a value, which is not the same as holding an empty string.
// The kind has no unset state and falls back to Glow.
void ResetSelectionManager() {
    SelectionManager::selectedCategory_.reset();
    SelectionManager::selectedCharacter_.reset();
    SelectionManager::selectedSceneCategory_.reset();
    SelectionManager::selectedCurrentCategory_ = CurrentCategory::Glow;
}

void hand_over::Reset() {
    using namespace OrvoBase::MainApp;
    SubSelectionScenePreference::GameData = {};
    // Not -1: after a reset the game scene would look for an item's prefab name, not a category's.
    SubSelectionScenePreference::GameIndex = 0;
    SelectionScenePreference::CategoryData = {};
    // A negative value marks the timer as stopped. With 0 here, Start would take it as already
    // running, and Stop at second 50 would report 50 instead of 0.
    SubSelectionSceneHandlerStatics::SelectionSessionTimer::StartTime = -1.f;
    using Sel = MainApp::Scripts::SelectionSceneHandlerStatics;
    Sel::currentSelectedCategory.clear();
    Sel::usingTemplate = false;
    // Minus one means that no position is remembered; 0 would count as a remembered one.
    Sel::_scrollHorizontalPosition = -1.f;
    Sel::_3dGameLoaded = false;
    Sel::_3dGameStartTime = 0.f;
    Sel::_3dGameName.clear();
    ResetSelectionManager();
    NonTemplateSubSelectionHandlerStatics::SelectedPageIndex.reset();
    NonTemplateSubSelectionHandlerStatics::categoriesAnimated.clear();
    NornalCPSubselectionHandlerStatics::selectedCategory = "Birds";
    NornalCPSubselectionHandlerStatics::selectedCategoryLevel = 0;
    NornalCPSubselectionHandlerStatics::lastScrollPosition = -1.f;
    NornalCPStarloSubselectionHandlerStatics::selectedCategory = "Birds";
    BlankSelectionScreenHandlerStatics::lastScrollPosition = -1.f;
    BlankSelectionScreenHandlerStatics::fromMainSelection = true;
    ExploreSubselectionHandlerStatics::lastScrollPosition = -1.f;
    ExploreSubselectionHandlerStatics::fromMainSelection = true;
    ColoringPagesSubselectionHandlerStatics::lastScrollPosition = -1.f;
    // Starts at 1, unlike the button-art and hair-drawing levels below, which count from 0.
    HexColoringManagerStatics::levelNumber = 1;
    ButtonArtGame::GameHandlerStatics::levelNo = 0;
    ColorByNumber::SceneManagerBaseStatics::CurrentIndex = 0;
    WiggleLine::HairDrawHandlerStatics::selectedLevel = 0;
    FarmColoring3D::ColoringSceneManagerStatics::Coloring3dSelectedModel = 0;
}

// Each string is the key its field is registered under, separate from the member's own name in the
// code.
ENGINE_RECORD(GameData, "GameData") {
    t.field("gameName", &GameData::gameName);
    t.field("gameThumbnailName", &GameData::gameThumbnailName);
    t.field("gamePrefabName", &GameData::gamePrefabName);
    t.field("bgMusicName", &GameData::bgMusicName);
}

ENGINE_RECORD(CategoryData, "CategoryData") {
    t.field("categoryName", &CategoryData::categoryName);
    t.field("categoryThumbnailName", &CategoryData::categoryThumbnailName);
    t.field("categoryJsonName", &CategoryData::categoryJsonName);
}

// The comma expression discards the registration's result and yields true, so defining this
// constant is what makes the call during static initialisation. Nothing reads the constant itself.
[[maybe_unused]] static const bool kHandOverReset =
    (engine::registerStaticReset([] { hand_over::Reset(); }), true);
