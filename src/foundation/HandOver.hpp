#pragma once
// Static hand-over between screens: written before a scene switch, read after it; never stored.
// Every value here is back to its launch value after hand_over::Reset().
#include <optional>
#include <set>
#include <string>
#include <vector>

// The activity kinds; the names are also save-folder names under "SaveFiles/".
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

// The enum's name ("Glow"), or an empty string for a value outside it.
const char* CurrentCategoryName(CurrentCategory c);

namespace OrvoBase::MainApp {

struct SubSelectionSceneData {
    // An item of the sub-selection list; only gamePrefabName is read by the game scene.
    struct GameData {
        std::string gameName;
        std::string gameThumbnailName;
        std::string gamePrefabName;
        std::string bgMusicName;
    };
    std::vector<GameData> gameDataArray;
    std::string thumbnailsSpriteAtlasName;
};

struct SelectionSceneData {
    // A category of the selection list; only categoryName is read by the game scene.
    struct CategoryData {
        std::string categoryName;
        std::string categoryThumbnailName;
        std::string categoryJsonName;
    };
    std::vector<CategoryData> categoryDataArray;
};

// "No record yet" is the empty record: every reader treats empty fields as unset.
struct SubSelectionScenePreference {
    static inline SubSelectionSceneData::GameData GameData{};
    // -1: opened directly from the selection screen (the category names the activity).
    static inline int GameIndex = 0;
};

struct SelectionScenePreference {
    static inline SelectionSceneData::CategoryData CategoryData{};
};

// The sub-selection screen derives from this.
struct SubSelectionSceneHandlerStatics {
    // How long the child stays with a category, across visits to its activities.
    struct SelectionSessionTimer {
        // Seconds since app start; -1 while not running.
        static inline float StartTime = -1.f;
        // Starts from now unless already running.
        static void Start(float now) {
            if (StartTime < 0) StartTime = now;
        }
        // The seconds since Start (0 when not running); stops the timer.
        static float Stop(float now) {
            const float elapsed = StartTime < 0 ? 0.f : now - StartTime;
            StartTime = -1.f;
            return elapsed;
        }
    };
};

}  // namespace OrvoBase::MainApp

using OrvoBase::MainApp::SelectionSceneData;
using OrvoBase::MainApp::SelectionScenePreference;
using OrvoBase::MainApp::SubSelectionSceneData;
using OrvoBase::MainApp::SubSelectionScenePreference;
using GameData = OrvoBase::MainApp::SubSelectionSceneData::GameData;
using CategoryData = OrvoBase::MainApp::SelectionSceneData::CategoryData;

namespace MainApp::Scripts {
// The selection screen derives from this: what it hands to the sub-selection and keeps for itself.
struct SelectionSceneHandlerStatics {
    // The category key of the sub-selection (panel key, launch rules).
    static inline std::string currentSelectedCategory{};
    // The item list comes from the asset catalogue (template mode).
    static inline bool usingTemplate = false;
    // The row's remembered horizontal position; -1: none (the next visit plays the intro).
    static inline float _scrollHorizontalPosition = -1.f;
    // The 3D game last launched from the selection screen.
    static inline bool _3dGameLoaded = false;
    static inline float _3dGameStartTime = 0.f;
    static inline std::string _3dGameName{};
};
}  // namespace MainApp::Scripts

void ResetSelectionManager();

// The selection state shared by the character, world and drawing screens.
struct SelectionManager {
    static const std::optional<std::string>& SelectedCategory() { return selectedCategory_; }
    static void SelectedCategory(std::optional<std::string> v) { selectedCategory_ = std::move(v); }
    static const std::optional<std::string>& SelectedCharacter() { return selectedCharacter_; }
    static void SelectedCharacter(std::optional<std::string> v) { selectedCharacter_ = std::move(v); }
    static const std::optional<std::string>& SelectedSceneCategory() { return selectedSceneCategory_; }
    static void SelectedSceneCategory(std::optional<std::string> v) { selectedSceneCategory_ = std::move(v); }
    static CurrentCategory SelectedCurrentCategory() { return selectedCurrentCategory_; }
    static void SelectedCurrentCategory(CurrentCategory v) { selectedCurrentCategory_ = v; }

  private:
    friend void ResetSelectionManager();
    static inline std::optional<std::string> selectedCategory_{};
    static inline std::optional<std::string> selectedCharacter_{};
    static inline std::optional<std::string> selectedSceneCategory_{};
    static inline CurrentCategory selectedCurrentCategory_ = CurrentCategory::Glow;
};

// The non-template page lists' handler derives from this.
struct NonTemplateSubSelectionHandlerStatics {
    // The chosen page's 0-based position as decimal text; empty (null) until a page is chosen.
    static inline std::optional<std::string> SelectedPageIndex{};
    // The categories whose list intro has played in this run.
    static inline std::set<CurrentCategory> categoriesAnimated{};
};

// The normal-page list's handler derives from this.
struct NornalCPSubselectionHandlerStatics {
    static inline std::string selectedCategory = "Birds";
    // Counted from 1.
    static inline int selectedCategoryLevel = 0;
    static inline float lastScrollPosition = -1.f;
};

// The second page set's list handler derives from this.
struct NornalCPStarloSubselectionHandlerStatics {
    static inline std::string selectedCategory = "Birds";
};

// The blank-page and explore-world lists derive from these.
struct BlankSelectionScreenHandlerStatics {
    static inline float lastScrollPosition = -1.f;
    static inline bool fromMainSelection = true;
};
struct ExploreSubselectionHandlerStatics {
    static inline float lastScrollPosition = -1.f;
    static inline bool fromMainSelection = true;
};

// The character list derives from this.
struct ColoringPagesSubselectionHandlerStatics {
    static inline float lastScrollPosition = -1.f;
};

// Level fields of activities, written by the sub-selection launcher before it opens the activity;
// each owner derives from its base.
struct HexColoringManagerStatics {
    // From 1.
    static inline int levelNumber = 1;
};
namespace ButtonArtGame {
struct GameHandlerStatics {
    // From 0.
    static inline int levelNo = 0;
};
}  // namespace ButtonArtGame
namespace ColorByNumber {
struct SceneManagerBaseStatics {
    // The item number on entry.
    static inline int CurrentIndex = 0;
};
}  // namespace ColorByNumber
namespace WiggleLine {
struct HairDrawHandlerStatics {
    // From 0.
    static inline int selectedLevel = 0;
};
}  // namespace WiggleLine
namespace FarmColoring3D {
struct ColoringSceneManagerStatics {
    // From 0.
    static inline int Coloring3dSelectedModel = 0;
};
}  // namespace FarmColoring3D

namespace hand_over {
// Back to the launch values (tests).
void Reset();
}  // namespace hand_over
