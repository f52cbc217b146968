#pragma once
// The chosen character category, character and explore world, handed between scenes in statics.
#include <optional>
#include <string>

struct SelectionManager {
    static const std::optional<std::string>& SelectedCategory() { return selectedCategory_; }
    static void SetSelectedCategory(std::optional<std::string> v) { selectedCategory_ = std::move(v); }
    static const std::optional<std::string>& SelectedCharacter() { return selectedCharacter_; }
    static void SetSelectedCharacter(std::optional<std::string> v) { selectedCharacter_ = std::move(v); }
    static const std::optional<std::string>& SelectedSceneCategory() { return selectedSceneCategory_; }
    static void SetSelectedSceneCategory(std::optional<std::string> v) {
        selectedSceneCategory_ = std::move(v);
    }
    static void Reset() { selectedCategory_ = selectedCharacter_ = selectedSceneCategory_ = std::nullopt; }

  private:
    static inline std::optional<std::string> selectedCategory_, selectedCharacter_, selectedSceneCategory_;
};

// The activity kinds whose names are also save-folder names under "SaveFiles/".
enum class CurrentCategory : int {
    Glow = 0,
    Mandala = 1,
    BlankColoring = 2,
    WiggleColoring = 3,
    BlankWiggle = 4,
    BlankGlow = 5,
    Explore = 6,
    ColoringPages = 7,
    Stickers = 8,
    ColorByNumberPixel = 9,
    PuzzleAndColor = 10,
    ConnectTheDotsAndColor = 11,
    ColoringPagesNormal = 12,
    ColorAndFeed = 13,
    ColorAndDrive = 14,
    Coloring3D = 15,
    ColorAndDash = 16,
    MonsterTruck = 17,
    SurpriseEgg = 18,
    FlowerPattern = 19,
    HexagonColorByNo = 20,
    ButtonArt = 21,
    StickerByNumber = 22,
    HairDraw = 23,
};
// The save-folder name of a kind.
const char* toText(CurrentCategory c);

// The mode whose list the child came from; Glow at launch.
struct SelectedCurrentCategoryHolder {
    static inline CurrentCategory value = CurrentCategory::Glow;
};

// Flags shared by the character colouring screen, the explore world and the explore-world list; false
// at launch.
struct AppDataHandlerFlags {
    static inline bool IsOpenSceneCreater = false;
    static inline bool IsEditFromSceneEditor = false;
    static inline bool IsPLayButtionClick = false;
};
