#pragma once
// What gives the colouring engine its page before its set-up runs: the normal page set (categories of
// levels, chosen by the list's category and page number), the second page set (category and page read
// from the launched activity's name) and the blank pages (named after the chosen page index, with the
// screen's back key and its analytics events).
//
// Saved names: "SaveFiles/ColoringPagesNormal\<C>/<C>_<n>.png" and
// "SaveFiles/ColoringPagesNormalStarlo\<C>/<C>_<n>.png" (the backslash is part of one folder's name),
// and "SaveFiles/<scene's folder>/<page index>.png" for blank pages.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/RefCodec.hpp"
#include "engine/core/Routine.hpp"
#include "engine/render/Sprite.hpp"

namespace OrvoBase::Core::GameTemplates::Coloring {

class ColoringMultipleSprites;
class ColoringManagerNew;

inline constexpr const char* kNormalPagesFolder = "ColoringPagesNormal\\";
inline constexpr const char* kStarloPagesFolder = "ColoringPagesNormalStarlo\\";

struct LevelData {
    engine::AssetRef<engine::Sprite> mainSprite;
    engine::AssetRef<engine::Sprite> outlineSprite;  // may be none: the engine derives the lines
};

// A data asset: one category of the normal page set, page 1 first.
struct NCP_Category_SO {
    std::string categoryName;
    std::vector<LevelData> levels;
};

class NormalColoringHandler : public engine::Component {
  public:
    std::vector<engine::AssetRef<NCP_Category_SO>> categories;
    engine::Ref<ColoringMultipleSprites> coloringManager;

    void start() override;
    // levelIndex from 0.
    void SelectItem(const std::string& categoryName, int levelIndex);
    // levelIndex here is the page number from 1.
    engine::Routine ApplyLevel(const NCP_Category_SO& category, LevelData level, int levelIndex);
};

class NormalColoring_Starlo_DataSet : public engine::Component {
  public:
    struct CategorySprites {
        std::string categoryName;
        std::vector<engine::AssetRef<engine::Sprite>> sprites;
        std::vector<engine::AssetRef<engine::Sprite>> borderTextures;
    };

    engine::Ref<ColoringMultipleSprites> _coloringManager;
    std::vector<CategorySprites> allCategories;
    std::vector<std::string> CategoryName = {"Birds", "Animals", "Underwater", "Insects", "Vehicales"};

    // Runs before the engine's first frame (execution order), so the set-up sees these fields.
    void start() override;
    void ParseAndSetData(const std::string& assetName);
    void SetGameData(const engine::AssetRef<engine::Sprite>& borderSprite,
                     const engine::AssetRef<engine::Sprite>& mainSprite, const std::string& categoryName,
                     const std::string& fileName);

    // Category letters and page number of a name "NCPStarlo_<letters and digits>[_...]"; none when the
    // name is empty or has no letters or digits. The number saturates at the largest int.
    struct Parsed {
        std::string category;
        int number = 0;
        std::string numberText;
    };
    static std::optional<Parsed> parse(const std::string& assetName, bool& badFormat);
};

class BlackPages_FileNameSetting : public engine::Component {
  public:
    engine::Ref<ColoringMultipleSprites> _coloringManager;
    engine::Ref<ColoringManagerNew> _coloringManagerNew;
    float _startTime = 0;

    void start() override;
    void onEnable() override;
    void onDestroy() override;
    void InDeviceBackButton();
    void SetTimeSpentEVEvent();
};

// On an activity of the game scene: the way back through the activity loader saves the page first,
// holding the switch until the file is written.
class PageSaveOnGameBack : public engine::Component {
  public:
    engine::Ref<ColoringMultipleSprites> _coloringManager;
    void start() override;
    void OnGameBack();
    // The activity's own back button: out through the activity loader (which raises OnGameBack).
    void OnBackButtonClick();
};

}  // namespace OrvoBase::Core::GameTemplates::Coloring
