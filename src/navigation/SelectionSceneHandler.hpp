#pragma once
// The selection screen: a horizontally scrolling row of large category buttons. A button opens the
// sub-selection with a category's list, or an activity directly (a 2D activity through the game
// scene, or a 3D game in a scene of its own, looked up by its scene file name). The row's position
// is kept while the child is inside a category; entering from home plays the row's intro.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AssetRef.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Routine.hpp"
#include "foundation/HandOver.hpp"
#include "navigation/SelectionPageTweenData.hpp"

namespace engine {
class Button;
class ScrollRect;
}  // namespace engine

namespace MainApp::Scripts {

class SelectionSceneHandler : public engine::Component, public SelectionSceneHandlerStatics {
  public:
    struct ButtonData {
        engine::Ref<engine::Button> ButtonReference;
        // A list object's or an activity's catalogue name ("Canvas_…" for lists), or a 3D game's
        // scene file name.
        std::string PrefabName;
        bool IsSubSelection = false;
        bool Is3dGame = false;
    };

    std::vector<ButtonData> buttonDataList;
    bool showBannerAd = true;
    engine::Ref<engine::ScrollRect> scrollRect;
    std::vector<engine::Ref<engine::Button>> ButtonGameObjs;
    engine::AssetRef<SelectionPageTweenData> tweenData;
    // Scene file name -> build index.
    std::map<std::string, int> _sceneDictionary;

    static constexpr float INTRO_SCROLL_DELAY = 2.1f;
    static constexpr float INTRO_SCROLL_DURATION = 1.2f;

    void awake() override;
    void onEnable() override;
    void onDestroy() override;
    void start() override;

    void SetGameSceneData(const ButtonData& data);
    void OpenSubSelectionByCategory(const std::string& category);
    void SetAsTemplateGame(const std::string& category);
    void HandleCategoryButtonClicked(const std::string& jsonName);
    void GotoScene__ColoringPagesSubSelectionScene();
    void PunchScale(engine::Object* target);
    void OpenMoreApps(const std::string& what);
    void OnBackButtonClicked();

    // The build index of a scene file name, or -1.
    int SceneIndex(const std::string& name) const;
    SelectionPageTweenData& TweenData();

  private:
    engine::Routine BackFlow();
    void RememberScroll();
    std::shared_ptr<SelectionPageTweenData> fallbackTween_;
};

}  // namespace MainApp::Scripts
