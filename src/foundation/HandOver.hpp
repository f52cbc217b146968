#pragma once
// Static hand-over between screens: written before a scene switch, read after it; never stored.
#include <optional>
#include <string>

// An item of the sub-selection list; only gameAssetName is read by the game scene.
struct GameData {
    std::string gameName;
    std::string gameThumbnailName;
    std::string gameAssetName;
    std::string bgMusicName;
};

// A category of the selection list; only categoryName is read by the game scene.
struct CategoryData {
    std::string categoryName;
    std::string categoryThumbnailName;
    std::string categoryJsonName;
};

struct SubSelectionScenePreference {
    static inline ::GameData GameData{};
    // -1: opened directly from the selection screen (the category names the activity).
    static inline int GameIndex = 0;
};

struct SelectionScenePreference {
    static inline ::CategoryData CategoryData{};
};

// The non-template page lists' handler derives from this: the chosen page's 0-based position as
// decimal text; empty (null) until a page is chosen.
struct NonTemplateSubSelectionHandlerStatics {
    static inline std::optional<std::string> SelectedPageIndex{};
};

// The normal-page list's handler derives from this.
struct NornalCPSubselectionHandlerStatics {
    static inline std::string selectedCategory{};
    // Counted from 1.
    static inline int selectedCategoryLevel = 0;
};

namespace hand_over {
// Back to the start values (tests).
void Reset();
}  // namespace hand_over
